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

} // namespace qv
