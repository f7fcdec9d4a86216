#include <gtest/gtest.h>
#include <sys/xattr.h>

#include "platform/linux/LinuxFileMetadata.h"
#include "platform/linux/RecentFiles.h"
#include "support/FakeFiles.h"
#include "support/TemporaryHome.h"

namespace lumenary {
namespace {

using namespace std::string_literals;

std::string bookmark(const std::string& href, const std::string& dates) {
  return "<bookmark href=\"" + href + "\" " + dates + "><info/></bookmark>";
}

TEST(RecentFiles, AreReadStrictly) {
  const std::string good = bookmark("file:///a%20b&amp;c", "visited=\"2026-01-03T00:00:00.5Z\"");
  struct Case {
    std::string text;
    bool isWhole;
    std::vector<std::string> found;
  };
  const std::vector<Case> cases = {
      {"", true, {}},
      {"<?xml version='1.0'?><!DOCTYPE xbel>\n<xbel>" + good + "</xbel>", true, {"/a b&c 2026-01-03T00:00:00Z"}},
      {bookmark("file:///a",
                "added=\"2026-05-01T00:00:00Z\" modified = '2026-03-01T00:00:00Z' "
                "visited=\"2026-02-01T00:00:00Z\""),
       true,
       {"/a 2026-03-01T00:00:00Z"}},
      {"<!-- " + good + " --><![CDATA[" + good + "]]><other href=\"file:///a\" visited=\"2026-01-03T00:00:00Z\"/>",
       true,
       {}},
      {bookmark("http://example.org/", "visited=\"2026-01-03T00:00:00Z\"") + bookmark("file:///a", "") +
           bookmark("file:///a", "visited=\"yesterday\"") + bookmark("file:///&x;", "visited=\"2026-01-03T00:00:00Z\""),
       true,
       {}},
      {good + "<bookmark href=\"file:///b\" visited=\"2026-01-03T00:00:00Z", false, {"/a b&c 2026-01-03T00:00:00Z"}},
      {good + "<bookmark href>" + good, false, {"/a b&c 2026-01-03T00:00:00Z"}},
      {"<!DOCTYPE xbel [<!ENTITY a \"aaaa\">]>" + good, false, {}},
      {"<bookmark href=\"<\">", false, {}},
      {"<", false, {}},
      {"<!-- " + good, false, {}},
      {"\xFF" + good, false, {}},
  };
  for (const Case& each : cases) {
    std::vector<std::string> found;
    EXPECT_EQ(forEachRecentFile(
                  each.text, [&](const RecentFile& file) { found.push_back(file.path + " " + iso8601(file.opened)); }),
              each.isWhole)
        << each.text;
    EXPECT_EQ(found, each.found) << each.text;
  }
}

TEST(FileMetadata, AsksTheListOnceForAllFiles) {
  FakeFiles files;
  files.contents["/h/recently-used.xbel"] = bookmark("file:///a", "visited=\"2026-01-03T00:00:00Z\"") +
                                            bookmark("file:///b", "visited=\"2026-02-03T00:00:00Z\"") +
                                            bookmark("file:///c", "visited=\"2026-03-03T00:00:00Z\"");
  const LinuxFileMetadata metadata(files, "/h/recently-used.xbel");
  EXPECT_EQ(metadata.lastOpened(std::vector{"/a"s, "/b"s}), parseISO8601("2026-02-03T00:00:00Z"));
  EXPECT_EQ(files.calls.size(), 1U);
  EXPECT_EQ(metadata.lastOpened(std::vector{"/d"s}), std::nullopt);
  EXPECT_EQ(LinuxFileMetadata(files, "/none").lastOpened(std::vector{"/a"s}), std::nullopt);
}

TEST(FileMetadata, TellsTheHostOfAnAddress) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"https://www.Example.org/a?b", "example.org"},
      {"HTTP://example.org:8080", "example.org"},
      {"ftp://files.example.org#x", "files.example.org"},
      {"https://anna:secret@example.org/", "example.org"},
      {"https://bank.example@evil.example/", "evil.example"},
      {"https://evil.example\\@bank.example/", "evil.example"},
      {"http://[2001:DB8::1]:80/", "2001:db8::1"},
      {"file:///home/anna", std::nullopt},
      {"data:text/plain,x", std::nullopt},
      {"https://", std::nullopt},
      {"https://www./", std::nullopt},
      {"https://a b/", std::nullopt},
      {"https://exa\x1b[2Jmple.org/", std::nullopt},
      {"https://ex\xC3\xA4mple.org/", std::nullopt},
      {"https://" + std::string(300, 'a'), std::nullopt},
      {"example.org", std::nullopt},
  };
  for (const auto& [address, host] : cases) {
    EXPECT_EQ(hostOfAddress(address), host) << address;
  }
}

TEST(FileMetadata, ReadsTheAttributesThatDownloadersWrite) {
  TemporaryTree tree({{"a", 1}, {"b", 1}, {"c", 1}});
  FakeFiles files;
  const LinuxFileMetadata metadata(files, "/none");
  const auto mark = [&](const char* file, const char* name, const std::string& value) {
    return ::setxattr(tree.path(file).c_str(), name, value.data(), value.size(), 0) == 0;
  };
  if (!mark("a", "user.xdg.origin.url", "https://www.example.org/x")) {
    GTEST_SKIP() << "no attributes on this file system";
  }
  mark("a", "user.xdg.referrer.url", "https://other.example/");
  mark("b", "user.xdg.origin.url", "data:x");
  mark("b", "user.xdg.referrer.url", "https://other.example/");
  EXPECT_EQ(metadata.downloadedFrom(tree.path("a")), "example.org");
  EXPECT_EQ(metadata.downloadedFrom(tree.path("b")), "other.example");
  EXPECT_EQ(metadata.downloadedFrom(tree.path("c")), std::nullopt);
  EXPECT_EQ(metadata.downloadedFrom(tree.path("none")), std::nullopt);
}

}  // namespace
}  // namespace lumenary
