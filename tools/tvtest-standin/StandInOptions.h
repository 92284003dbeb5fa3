// What a test or the demo can tell the stand-in: read from StandIn.ini beside
// TVTest.exe (section [StandIn]), then from "--name=value" options on the
// command line, which win. Everything else on the command line is TVTest's
// own and only recorded.
#pragma once

#include <string>
#include <vector>

struct TStandInOptions {
    std::string JournalPath; // default: standin-journal.jsonl beside the program
    std::string DriversDir;  // where driver file names resolve; default: the program's folder
    std::string Driver;      // driver loaded at start; empty: none
    std::vector<std::string> RefuseDriver;  // file names whose driver switch fails
    std::vector<std::string> RefuseChannel; // file names of drivers whose channel selection fails
    bool RefuseController = false;          // controller registrations fail
    bool Hidden = false;                    // main window never shown
    bool FullScreen = false; // a second window of the screen's size above the main one
    int FullScreenX = 0, FullScreenY = 0;
    bool LoadPlugins = true;   // Plugins\*.tvtp
    bool EnablePlugins = true; // enable each initialised plug-in at start
    bool TvtPlay = true;       // answer "TvtPlayRemocon"
    int Duration = 0;          // TvtPlay's answers
    int Position = 0;
    int Volume = 50;
    bool Muted = false;
    std::string ChannelName; // TVTest's name of every channel; empty: the channel file's
    std::vector<std::string> TvTestArgs; // the arguments that are not ours
    std::vector<std::string> Errors;     // options that could not be applied
};

// exeDir without a trailing separator; args without the program's name. An
// unknown option or a bad value is noted in Errors; the others still apply,
// so the journal named on the command line can tell what went wrong.
TStandInOptions LoadStandInOptions(const std::string& exeDir, const std::vector<std::string>& args);
