// What the command handler needs of the list state: the two list replies
// and the rows the phone selects from them.
#pragma once

#include <cstdint>
#include <string>

namespace qv {

class IListReplies {
  public:
    virtual ~IListReplies() = default;
    virtual std::string GetChannelListText(int32_t kind) = 0;
    virtual std::string GetFileListText(int32_t command) = 0;
    // Throw EQuorvaneError for a row outside the last reply.
    virtual int32_t ChannelPositionOfRow(int32_t row) = 0;
    virtual std::string FilePathOfRow(int32_t index) = 0;
};

// The list state class itself seen through the interface:
// TListRepliesOf<TListState> lists(listState);
template <class TLists> class TListRepliesOf : public IListReplies {
  public:
    explicit TListRepliesOf(TLists& lists) : FLists(lists) {}
    std::string GetChannelListText(int32_t kind) override {
        return FLists.GetChannelListText(kind);
    }
    std::string GetFileListText(int32_t command) override {
        return FLists.GetFileListText(command);
    }
    int32_t ChannelPositionOfRow(int32_t row) override { return FLists.ChannelPositionOfRow(row); }
    std::string FilePathOfRow(int32_t index) override { return FLists.FilePathOfRow(index); }

  private:
    TLists& FLists;
};

} // namespace qv
