// The select paths' answer to a row the phone was never served.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/Errors.h"

namespace qvtest {

// Expects `select(index)` to throw EQuorvaneError whose text names the index.
template <typename Select> void ExpectOutsideError(Select select, int32_t index) {
    try {
        select(index);
        ADD_FAILURE() << index << " was accepted";
    } catch (const qv::EQuorvaneError& e) {
        EXPECT_NE(std::string(e.what()).find(std::to_string(index) + " is outside"),
                  std::string::npos)
            << e.what();
    }
}

} // namespace qvtest
