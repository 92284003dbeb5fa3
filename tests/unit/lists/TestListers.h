// Folder listers for the file-browser tests.
#pragma once

#include <string>
#include <vector>

#include "base/StrUtil.h"
#include "platform/DirectoryLister.h"

namespace qvtest {

// Real folders under a drive letter: "D:\TS" is listed as <root>\TS, through
// the system's own lister, so native tests can browse Windows-style paths.
class TDriveMappedLister : public qv::IDirectoryLister {
  public:
    TDriveMappedLister(std::string drive, std::string root)
        : FDrive(std::move(drive)), FRoot(std::move(root)) {}
    bool List(const std::string& folder, const std::string& mask,
              std::vector<qv::TDirEntry>& entries) override {
        Asked.push_back(folder);
        std::string real = folder;
        if (qv::SameText(real.substr(0, FDrive.size()), FDrive))
            real = FRoot + real.substr(FDrive.size());
        return FSystem.List(real, mask, entries);
    }
    std::vector<std::string> Asked;

  private:
    std::string FDrive, FRoot;
    qv::TSystemDirectoryLister FSystem;
};

// Serves fixed entries, to show what the browser does with each attribute.
class TScriptedLister : public qv::IDirectoryLister {
  public:
    bool List(const std::string&, const std::string&,
              std::vector<qv::TDirEntry>& entries) override {
        entries = Entries;
        return Listable;
    }
    std::vector<qv::TDirEntry> Entries;
    bool Listable = true;
};

} // namespace qvtest
