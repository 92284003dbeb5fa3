// The file browser over real folders: D:\ is a fresh temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "catalogue/BonDriverManager.h"
#include "catalogue/ChannelFiles.h"
#include "host/lists/ListState.h"
#include "lists/TestListers.h"

namespace qvtest {

// Rows of a body; an empty body has none.
inline qv::TStringList Rows(const std::string& body) {
    qv::TStringList rows;
    if (body.empty()) return rows;
    for (size_t start = 0;;) {
        const size_t end = body.find('\f', start);
        rows.push_back(body.substr(start, end - start));
        if (end == std::string::npos) return rows;
        start = end + 1;
    }
}

class TBrowserTest : public ::testing::Test {
  protected:
    // The position of an entry in the last listing.
    int32_t IndexOf(const std::string& entry) {
        const qv::TStringList list = State.FileList();
        auto at = std::find(list.begin(), list.end(), entry);
        EXPECT_NE(at, list.end()) << entry;
        return static_cast<int32_t>(at - list.begin());
    }
    // Enters (or plays) that entry; the rows served.
    qv::TStringList Go(const std::string& entry) {
        return Rows(State.GetFileListText(IndexOf(entry)));
    }

    TTempDir Root;
    TDriveMappedLister Lister{"D:", Root.Path()};
    TRecordingMessages Messages;
    qv::TBonDriverManager Catalogue{Messages};
    qv::TListState State{Catalogue, Lister};
};

} // namespace qvtest
