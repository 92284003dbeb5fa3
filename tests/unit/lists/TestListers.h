// Folder listers for the file-browser tests.
#pragma once

#include <map>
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
        return FSystem.List(Real(folder), mask, entries);
    }
    std::string ResolvePath(const std::string& path) override {
        return FSystem.ResolvePath(Real(path));
    }
    std::vector<std::string> Asked;

  private:
    std::string Real(const std::string& path) const {
        if (qv::SameText(path.substr(0, FDrive.size()), FDrive))
            return FRoot + path.substr(FDrive.size());
        return path;
    }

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
    // Every path leads where it is written, unless `Links` sends it elsewhere.
    std::string ResolvePath(const std::string& path) override {
        auto link = Links.find(path);
        return link == Links.end() ? path : link->second;
    }
    std::vector<qv::TDirEntry> Entries;
    std::map<std::string, std::string> Links;
    bool Listable = true;
};

} // namespace qvtest
