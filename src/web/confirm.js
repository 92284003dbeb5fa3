// The question asked before a tap does something that cannot be taken back
// (shutting the PC down): a modal dialog naming the action, answered with
// the action's own key or キャンセル.

function element(id) {
  return document.getElementById(id);
}

// Resolves to true when the user chose the action, false otherwise.
export function confirmAction(question, actionLabel) {
  const dialog = element('confirm');
  element('confirm-text').textContent = question;
  element('confirm-yes').textContent = actionLabel;
  return new Promise((resolve) => {
    const finish = (answer) => {
      dialog.removeEventListener('close', onClose);
      if (dialog.open) dialog.close();
      resolve(answer);
    };
    const onClose = () => finish(dialog.returnValue === 'yes');
    dialog.returnValue = '';
    dialog.addEventListener('close', onClose);
    dialog.showModal();
    element('confirm-no').focus();
  });
}

export function initConfirm() {
  element('confirm-yes').addEventListener('click', () => element('confirm').close('yes'));
  element('confirm-no').addEventListener('click', () => element('confirm').close('no'));
}
