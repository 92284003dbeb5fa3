// The one small error hierarchy of the portable core. Lists, streams and
// conversions throw these with a message a user can act on; the HTTP layer
// turns them into status 500, a window handler into the error box.
#pragma once

#include <stdexcept>
#include <string>

namespace qv {

class EQuorvaneError : public std::runtime_error {
  public:
    explicit EQuorvaneError(const std::string& message) : std::runtime_error(message) {}
};

// Data ended early or is not what it claims to be.
class EReadError : public EQuorvaneError {
  public:
    using EQuorvaneError::EQuorvaneError;
};

// A file could not be opened, created or replaced.
class EOpenError : public EQuorvaneError {
  public:
    using EQuorvaneError::EQuorvaneError;
};

// Text that should hold a number (or other typed value) does not.
class EConvertError : public EQuorvaneError {
  public:
    using EQuorvaneError::EQuorvaneError;
};

} // namespace qv
