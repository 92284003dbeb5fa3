/*
 * Checks how TBonDriverManager loads a comma list of driver DLL paths, reads each DLL's channel
 * file, found at the same path with extension .ch2, assigns drivers to terrestrial, BS and CS
 * kinds from ;#SPACE lines, and lists channels from the first driver of each kind. Missing files
 * go to the recording message sink and are skipped, while a bad number throws EConvertError naming
 * file, line and text. Satellite and terrestrial spaces number their rows differently, which
 * several tests pin down.
 */
#include <gtest/gtest.h>

#include "base/Errors.h"
#include "catalogue/BonDriverManager.h"
#include "catalogue/ChannelFiles.h"
#include "platform/AnsiCodePage.h"

using namespace qv;
using qvtest::WriteDriver;

namespace {

// Rows are name, space, then seven numbers: the sixth, seventh and eighth fields are read as
// service, network and transport stream IDs, and the ninth is a state where 0 hides the row.
const std::vector<std::string> SatelliteFile = {
    ";TVTest チャンネル設定ファイル", ";#SPACE(0,BS)",
    "NHK BS1,0,0,0,0,101,4,16625,1",  "NHK BSプレミアム,0,1,0,0,103,4,16626,1",
    "BS日テレ,0,2,0,0,141,4,16592,1", ";#SPACE(1,CS110)",
    "CS1,1,0,0,0,55,6,24608,1",       "CS2,1,1,0,0,161,7,28736,1",
};

// In a terrestrial space comment lines take no index and do not reset the counter, while blank
// lines, hidden rows and the eight-field row each take an index without being listed.
const std::vector<std::string> TerrestrialFile = {
    "; TVTest channel file",
    "; comment lines are not counted",
    ";#SPACE(0,UHF)",
    "NHK総合,0,13,0,0,1024,32736,32736,1",
    "Disabled,0,14,0,0,1025,32737,32737,0",
    "Three,0,15,0,0,1026,32738,32738,1",
    "",
    "AfterBlank,0,16,0,0,1027,32739,32739,1",
    "EightFields,0,17,0,0,1028,32740,32740",
    "AfterShort,0,18,0,0,1029,32741,32741,1",
    ";a comment inside does not reset the terrestrial counter",
    "AfterComment,0,19,0,0,1030,32742,32742,1",
};

// Collects each listed channel's FChannelIndex for one kind, in list order.
std::vector<int32_t> Indices(const TBonDriverManager& m, int32_t kind) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < m.ChannelCount(kind); ++i)
        out.push_back(m.GetChannel(kind, i)->FChannelIndex);
    return out;
}

std::vector<std::string> Names(const TBonDriverManager& m, int32_t kind) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < m.ChannelCount(kind); ++i)
        out.push_back(m.GetChannel(kind, i)->FName);
    return out;
}

class BonDriverManagerTest : public ::testing::Test {
  protected:
    qvtest::TTempDir Dir;
    qvtest::TRecordingMessages Messages;
    // Declared after Messages, so it is built after the recorder it is given.
    TBonDriverManager Manager{Messages};
};

TEST_F(BonDriverManagerTest, SatelliteCounterRestartsAfterEveryCommentLine) {
    Manager.LoadDrivers(WriteDriver(Dir, "BonDriver_S", SatelliteFile));
    // The counter restarts after each comment line, so the CS rows after the second space line
    // start again at 0; the terrestrial list stays empty because this file has no terrestrial
    // space.
    EXPECT_EQ(Names(Manager, SPACE_BS),
              (std::vector<std::string>{"NHK BS1", "NHK BSプレミアム", "BS日テレ"}));
    EXPECT_EQ(Indices(Manager, SPACE_BS), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(Indices(Manager, SPACE_CS), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Manager.ChannelCount(SPACE_TERRESTRIAL), 0);
    const TChannelInfo* cs2 = Manager.GetChannel(SPACE_CS, 1);
    EXPECT_EQ(cs2->FServiceID, 161);
    EXPECT_EQ(cs2->FNetworkID, 7);
    EXPECT_EQ(cs2->FTransportStreamID, 28736);
    // The driver's fields record which space number of the file holds each kind, with -1 where the
    // file has none.
    const TBonDriverInfo* d = Manager.GetDriver(SPACE_CS, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->FBSSpace, 0);
    EXPECT_EQ(d->FCSSpace, 1);
    EXPECT_EQ(d->FTerrestrialSpace, -1);
}

TEST_F(BonDriverManagerTest, TerrestrialCounterRunsOverBlankDisabledShortAndLaterCommentLines) {
    Manager.LoadDrivers(WriteDriver(Dir, "BonDriver_T", TerrestrialFile));
    EXPECT_EQ(
        Names(Manager, SPACE_TERRESTRIAL),
        (std::vector<std::string>{"NHK総合", "Three", "AfterBlank", "AfterShort", "AfterComment"}));
    // Trace: NHK row 0, Disabled 1 (hidden), Three 2, blank 3, AfterBlank 4, EightFields 5 (not
    // listed), AfterShort 6, the comment takes none, AfterComment 7.
    EXPECT_EQ(Indices(Manager, SPACE_TERRESTRIAL), (std::vector<int32_t>{0, 2, 4, 6, 7}));
    EXPECT_EQ(Manager.ChannelCount(SPACE_BS), 0);
}

TEST_F(BonDriverManagerTest, StateThreeIsTrimmedAndExact) {
    struct Case {
        const char* state;
        bool listed, state3;
    } cases[] = {{"3", true, true}, {" 3 ", true, true},   {"03", true, false}, {"1", true, false},
                 {"", true, false}, {" 0 ", false, false}, {"0", false, false}};
    for (const Case& c : cases) {
        qvtest::TTempDir dir;
        TBonDriverManager m(Messages);
        m.LoadDrivers(
            WriteDriver(dir, "D", {";#SPACE(0,UHF)", std::string("Ch,0,13,0,0,1,2,3,") + c.state}));
        ASSERT_EQ(m.ChannelCount(0), c.listed ? 1 : 0) << "'" << c.state << "'";
        if (c.listed) {
            EXPECT_EQ(m.GetChannel(0, 0)->FState3, c.state3) << "'" << c.state << "'";
        }
    }
}

TEST_F(BonDriverManagerTest, SpaceLinesChooseTheKindAndALaterLineOverwrites) {
    struct Case {
        std::vector<std::string> lines;
        int32_t terrestrial, bs, cs;
    } cases[] = {
        {{";#SPACE(0,BS/CS110)"}, -1, 0, -1},
        {{";#SPACE(0,UHF)", ";#SPACE(1,CATV)"}, 1, -1, -1},
        {{";#SPACE( 2 ,CS)", ";#SPACE(3,\"B S\")"}, 3, -1, 2},
        {{";#space(0,BS)", "; #SPACE(1,BS)"}, -1, -1, -1}, // exactly ";#SPACE(" at the start
        {{";#SPACE(4,bs)", ";#SPACE(5,cs)"}, 5, -1, -1},   // "BS" and "CS" are case-sensitive
    };
    for (const Case& c : cases) {
        qvtest::TTempDir dir;
        TBonDriverManager m(Messages);
        m.LoadDrivers(WriteDriver(dir, "D", c.lines));
        ASSERT_EQ(m.DriverCount(-1), 1);
        // The kind list that holds the driver depends on the case, so terrestrial is tried first,
        // then BS.
        const TBonDriverInfo* d = m.GetDriver(SPACE_TERRESTRIAL, 0)
                                      ? m.GetDriver(SPACE_TERRESTRIAL, 0)
                                      : m.GetDriver(SPACE_BS, 0);
        const std::string what = c.lines[0];
        EXPECT_EQ(m.DriverCount(SPACE_TERRESTRIAL), c.terrestrial != -1 ? 1 : 0) << what;
        // A driver with only a CS space still counts in the BS list, since the BS and CS counts
        // are always equal here.
        EXPECT_EQ(m.DriverCount(SPACE_BS), c.bs != -1 || c.cs != -1 ? 1 : 0) << what;
        // In the fourth case neither the lowercase nor the indented line is a space line, so the
        // driver is loaded but sits in no kind list and d is null.
        if (!d) continue;
        EXPECT_EQ(d->FTerrestrialSpace, c.terrestrial) << what;
        EXPECT_EQ(d->FBSSpace, c.bs) << what;
        EXPECT_EQ(d->FCSSpace, c.cs) << what;
    }
}

TEST_F(BonDriverManagerTest, DriversAreSortedIntoKindListsAndOnlyTheFirstOfEachSuppliesChannels) {
    const std::string t1 = WriteDriver(Dir, "T1", {";#SPACE(0,UHF)", "T1ch,0,13,0,0,1,1,1,1"});
    const std::string none = WriteDriver(Dir, "None", {"NoSpaceLine,0,13,0,0,1,1,1,1"});
    const std::string both = WriteDriver(
        Dir, "Both",
        {";#SPACE(0,UHF)", "Bch,0,13,0,0,1,1,1,1", ";#SPACE(1,BS)", "BSch,1,0,0,0,101,4,16625,1"});
    const std::string s2 = WriteDriver(Dir, "S2", {";#SPACE(0,BS)", "Other,0,0,0,0,1,1,1,1"});
    // Load order is T1, None, Both, S2. None has no space line and appears only in the overall
    // count; Both follows T1 in the terrestrial list and precedes S2 in the satellite list, so T1
    // supplies the terrestrial channels and Both the BS channels.
    Manager.LoadDrivers(t1 + "," + none + "," + both + "," + s2);
    EXPECT_EQ(Manager.DriverCount(-1), 4);
    EXPECT_EQ(Manager.DriverCount(SPACE_TERRESTRIAL), 2);
    EXPECT_EQ(Manager.DriverCount(SPACE_BS), 2);
    EXPECT_EQ(Manager.DriverCount(SPACE_CS), Manager.DriverCount(SPACE_BS));
    // Kinds outside -1 to 2 give a count of zero.
    EXPECT_EQ(Manager.DriverCount(3), 0);
    EXPECT_EQ(Manager.DriverCount(-2), 0);
    EXPECT_EQ(Manager.GetDriver(0, 0)->FDriverPath, t1);
    EXPECT_EQ(Manager.GetDriver(0, 1)->FDriverPath, both);
    EXPECT_EQ(Manager.GetDriver(1, 0)->FDriverPath, both);
    EXPECT_EQ(Manager.GetDriver(2, 1)->FDriverPath, s2);
    EXPECT_EQ(Manager.GetDriver(1, 0)->FChannelFile, Dir.Path("Both.ch2"));
    EXPECT_EQ(Names(Manager, SPACE_TERRESTRIAL), (std::vector<std::string>{"T1ch"}));
    EXPECT_EQ(Names(Manager, SPACE_BS), (std::vector<std::string>{"BSch"}));
    // BSch gets index 0 though it is the fourth line, because the counter restarts after the
    // ;#SPACE(1,BS) comment line.
    EXPECT_EQ(Indices(Manager, SPACE_BS), (std::vector<int32_t>{0}));
}

TEST_F(BonDriverManagerTest, OutOfRangeQueriesGiveNull) {
    Manager.LoadDrivers(WriteDriver(Dir, "S", SatelliteFile));
    // This satellite-only file gives 3 BS channels, 2 CS channels, one satellite driver and no
    // terrestrial driver, so each query past those bounds or with a negative value returns null.
    EXPECT_EQ(Manager.GetChannel(3, 0), nullptr);
    EXPECT_EQ(Manager.GetChannel(-1, 0), nullptr);
    EXPECT_EQ(Manager.GetChannel(0, -1), nullptr);
    EXPECT_EQ(Manager.GetChannel(1, -1), nullptr);
    EXPECT_EQ(Manager.GetChannel(1, 3), nullptr);
    EXPECT_NE(Manager.GetChannel(1, 2), nullptr);
    EXPECT_EQ(Manager.GetDriver(5, 0), nullptr);
    EXPECT_EQ(Manager.GetDriver(1, 1), nullptr);
    EXPECT_EQ(Manager.GetDriver(0, 0), nullptr);
    EXPECT_EQ(Manager.ChannelCount(3), 0);
    EXPECT_EQ(Manager.ChannelCount(-1), 0);
}

TEST_F(BonDriverManagerTest, FieldsAreSplitAtCommasOnlyAndNamesKeptAsWritten) {
    Manager.LoadDrivers(
        WriteDriver(Dir, "T",
                    {";#SPACE(0,UHF)", " Blank name ,0,13,0,0,x,,12 ,1",
                     "\"Quoted, \"\"name\"\"\",0,14,0,0,1,2,3,1", ",0,15,0,0,1,2,3,1"}));
    // Fields are cut with the strict comma split, so blanks stay in the name, quotes and doubled
    // quotes are honoured, and an empty name is kept.
    EXPECT_EQ(Names(Manager, 0),
              (std::vector<std::string>{" Blank name ", "Quoted, \"name\"", ""}));
    const TChannelInfo* c = Manager.GetChannel(0, 0);
    // The ID fields are read leniently: "x" and the empty field give 0 and "12 " gives 12, whereas
    // a bad space field throws, as a later test shows.
    EXPECT_EQ(c->FServiceID, 0) << "not a number";
    EXPECT_EQ(c->FNetworkID, 0) << "empty";
    EXPECT_EQ(c->FTransportStreamID, 12);
}

TEST_F(BonDriverManagerTest, MissingFilesAreReportedAndLeftOut) {
    const std::string good = WriteDriver(Dir, "Good", {";#SPACE(0,UHF)", "A,0,13,0,0,1,1,1,1"});
    const std::string noDll = Dir.Path("Absent.dll");
    const std::string noCh2 = Dir.Write("NoChannels.dll", "MZ");
    // A missing DLL and a DLL without its channel file are each reported once and left out, and
    // loading goes on with the next path.
    Manager.LoadDrivers(noDll + "," + noCh2 + "," + good);
    EXPECT_EQ(Messages.Errors,
              (std::vector<std::string>{noDll + "が見つかりません",
                                        Dir.Path("NoChannels.ch2") + "が見つかりません"}));
    EXPECT_EQ(Manager.DriverCount(-1), 1);
    EXPECT_EQ(Manager.ChannelCount(0), 1);
}

TEST_F(BonDriverManagerTest, TheChannelFileIsTheDllPathWithItsExtensionReplaced) {
    // The folder name contains a dot, so the extension rule must look only at the file name: NoExt
    // has none, and .ch2 is appended. The first call supplies the channel file, then the
    // extensionless DLL itself is written.
    qvtest::WriteDriver(Dir, "チューナー dot.folder/NoExt", {";#SPACE(0,UHF)"});
    const std::string noExt = Dir.Write("チューナー dot.folder/NoExt", "MZ");
    const std::string quoted = WriteDriver(Dir, "with, comma", {";#SPACE(0,BS)"});
    // Quoting keeps the blank in one folder and the comma in the other name inside a single path.
    Manager.LoadDrivers("\"" + noExt + "\",\"" + quoted + "\"");
    ASSERT_EQ(Manager.DriverCount(-1), 2) << (Messages.Errors.empty() ? "" : Messages.Errors[0]);
    EXPECT_EQ(Manager.GetDriver(0, 0)->FChannelFile, noExt + ".ch2");
    EXPECT_EQ(Manager.GetDriver(1, 0)->FDriverPath, quoted);
}

TEST_F(BonDriverManagerTest, ABadNumberStopsTheLoadNamingFileLineAndText) {
    struct Case {
        std::vector<std::string> lines;
        const char* where;
    } cases[] = {
        {{";#SPACE(0,UHF)", "A,0,13,0,0,1,1,1,1", "B,x1,14,0,0,1,1,1,1"}, "line 3: 'x1'"},
        {{";#SPACE(0,UHF)", ";#SPACE(U,UHF)"}, "line 2: 'U'"},
        {{";#SPACE()"}, "line 1: ')'"},
    };
    for (const Case& c : cases) {
        qvtest::TTempDir dir;
        TBonDriverManager m(Messages);
        const std::string path = WriteDriver(dir, "D", c.lines);
        try {
            m.LoadDrivers(path);
            ADD_FAILURE() << "no error for " << c.where;
        } catch (const EConvertError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(dir.Path("D.ch2")), std::string::npos) << text;
            EXPECT_NE(text.find(c.where), std::string::npos) << text;
        }
    }
}

TEST_F(BonDriverManagerTest, WhatWasReadBeforeAConversionErrorStays) {
    const std::string path =
        WriteDriver(Dir, "D", {";#SPACE(0,UHF)", "A,0,13,0,0,1,1,1,1", "B,bad,14,0,0,1,1,1,1"});
    // A conversion error does not roll back: driver D and row A, read before the bad row, stay in
    // the catalogue.
    EXPECT_THROW(Manager.LoadDrivers(path), EConvertError);
    EXPECT_EQ(Manager.DriverCount(SPACE_TERRESTRIAL), 1);
    EXPECT_EQ(Names(Manager, SPACE_TERRESTRIAL), (std::vector<std::string>{"A"}));
}

TEST_F(BonDriverManagerTest, EachLoadReplacesTheWholeCatalogueAndAnEmptyListEmptiesIt) {
    Manager.LoadDrivers(WriteDriver(Dir, "S", SatelliteFile));
    // Loading the same list again replaces the catalogue instead of adding to it, and an empty
    // list clears every kind without reporting an error.
    Manager.LoadDrivers(WriteDriver(Dir, "S", SatelliteFile));
    EXPECT_EQ(Manager.ChannelCount(SPACE_BS), 3) << "not added twice";
    Manager.LoadDrivers("");
    for (int32_t kind : {-1, 0, 1, 2})
        EXPECT_EQ(Manager.DriverCount(kind), 0) << kind;
    EXPECT_EQ(Manager.ChannelCount(SPACE_BS), 0);
    EXPECT_TRUE(Messages.Errors.empty());
}

TEST_F(BonDriverManagerTest, LinesEndAtCrLfLfOrCrAndTheFileIsReadAsShiftJis) {
    // CR, LF and CRLF each end one line, so the blank line between the CRLF pairs counts and C
    // gets index 3; the text is converted to the ANSI code page before writing, and the names must
    // come back as the same UTF-8 text.
    const std::string text =
        ";#SPACE(0,UHF)\rテレビ,0,13,0,0,1,1,1,1\nB,0,14,0,0,1,1,1,1\r\n\r\nC,0,15,0,0,1,1,1,1";
    Dir.Write("D.ch2", Utf8ToAnsi(text));
    // The channel file D.ch2 is written by hand here, beside D.dll, instead of through
    // WriteDriver.
    Manager.LoadDrivers(Dir.Write("D.dll", "MZ"));
    EXPECT_EQ(Names(Manager, 0), (std::vector<std::string>{"テレビ", "B", "C"}));
    EXPECT_EQ(Indices(Manager, 0), (std::vector<int32_t>{0, 1, 3}));
}

// A line or a field that ends in a lone Shift-JIS lead byte (0x82 here) must
// not swallow the line break or the comma after it: every build counts the
// same lines and reads the same fields.
TEST_F(BonDriverManagerTest, AStrayLeadByteSwallowsNeitherTheLineBreakNorTheComma) {
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        // Stray\x82 has too few fields, so it takes index 0 without being listed; if its last byte
        // swallowed the line break, A would join that line and every later index would shift.
        const std::string lines[] = {";#SPACE(0,UHF)",         "Stray\x82",
                                     "A,0,13,0,0,1,1,1,1",     "B\x82,0,14,0,0,2,2,2,1",
                                     "C,0,15,0,0,3,3,3,1\x82", "D,0,16,0,0,4,4,4,1"};
        std::string bytes;
        for (const std::string& line : lines)
            bytes += line + eol;
        qvtest::TTempDir dir;
        dir.Write("D.ch2", bytes);
        TBonDriverManager m(Messages);
        m.LoadDrivers(dir.Write("D.dll", "MZ"));
        // eol[1] is nonzero only for the two-character CR LF ending.
        const std::string what = eol[1] ? "CR LF" : eol[0] == '\n' ? "LF" : "CR";
        ASSERT_EQ(m.ChannelCount(SPACE_TERRESTRIAL), 4) << what;
        EXPECT_EQ(Indices(m, SPACE_TERRESTRIAL), (std::vector<int32_t>{1, 2, 3, 4})) << what;
        const std::vector<std::string> names = Names(m, SPACE_TERRESTRIAL);
        EXPECT_EQ(names[0], "A") << what;
        EXPECT_EQ(names[1].substr(0, 1), "B") << what;
        EXPECT_LE(names[1].size(), 4u) << what << ": the stray byte, converted, and nothing more";
        EXPECT_EQ(names[2], "C") << what;
        EXPECT_EQ(names[3], "D") << what;
        // Service IDs 1 to 4 show that every row was split at the right commas, including C, whose
        // stray byte ends its last field.
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(m.GetChannel(SPACE_TERRESTRIAL, i)->FServiceID, i + 1)
                << what << " row " << i;
    }
}

} // namespace
