// The run's list of captures over real trees in a scratch directory: which files a directory
// stands for and in what order, the names that cannot be read, the files' identities, a folder
// of 100,000 files and a tree 1,000 deep walked with a handful of descriptors.
#include "platform/capture_list.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/write_all.h"
#include "tests/support/scratch_directory.h"

namespace recipesort {
namespace {

using testing::ScratchDirectory;

// The output files' names as the caller passes them; a few are enough to show the rule.
constexpr std::array<std::string_view, 4> kOwnFiles = {"MEALMAST", "IMPORT.MMF", "MM2PLOUT",
                                                       "REJECTS"};

enum class Kind {
  kFile,
  kDirectory,
  kLink,  // a symbolic link to `target`
  kFifo,
  kSocket,
  kLockedFile,       // mode 0000
  kLockedDirectory,  // mode 0000: cannot be opened
  kUnsearchable,     // mode 0444: listed, but its entries cannot be examined
};

struct Node {
  Kind kind;
  const char* path;  // relative to the scratch directory; parents come first
  const char* target = nullptr;
};

void MakeFile(const char* path, mode_t mode) {
  const int descriptor = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(descriptor, 0) << path;
  ASSERT_EQ(WriteAll(descriptor, "MMMMM----- Recipe via Meal-Master\r\n"), 0) << path;
  ASSERT_EQ(::close(descriptor), 0);
  ASSERT_EQ(::chmod(path, mode), 0) << path;
}

void MakeDirectory(const char* path, mode_t mode) {
  ASSERT_EQ(::mkdir(path, 0700), 0) << path;
  ASSERT_EQ(::chmod(path, mode), 0) << path;
}

void MakeSocket(const char* path) {
  const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(descriptor, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(std::strlen(path), sizeof address.sun_path);
  std::strcpy(address.sun_path, path);
  EXPECT_EQ(::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
      << path;
  ::close(descriptor);
}

// Builds the tree in the current directory, then locks what is to be locked, so that a locked
// folder can still be given entries. The other modes let another user read the tree.
void Build(const std::vector<Node>& tree) {
  for (const Node& node : tree) {
    switch (node.kind) {
      case Kind::kFile:
      case Kind::kLockedFile:
        MakeFile(node.path, 0644);
        break;
      case Kind::kDirectory:
      case Kind::kLockedDirectory:
      case Kind::kUnsearchable:
        MakeDirectory(node.path, 0755);
        break;
      case Kind::kLink:
        ASSERT_EQ(::symlink(node.target, node.path), 0) << node.path;
        break;
      case Kind::kFifo:
        ASSERT_EQ(::mkfifo(node.path, 0644), 0) << node.path;
        break;
      case Kind::kSocket:
        MakeSocket(node.path);
        break;
    }
  }
  for (auto node = tree.rbegin(); node != tree.rend(); ++node) {
    const bool locked = node->kind == Kind::kLockedFile || node->kind == Kind::kLockedDirectory;
    if (locked || node->kind == Kind::kUnsearchable) {
      ASSERT_EQ(::chmod(node->path, locked ? 0000 : 0444), 0) << node->path;
    }
  }
}

std::string ErrorName(int error) {
  switch (error) {
    case ENOENT:
      return "ENOENT";
    case EACCES:
      return "EACCES";
    case ENOTDIR:
      return "ENOTDIR";
    case ELOOP:
      return "ELOOP";
    case EMFILE:
      return "EMFILE";
    default:
      return std::to_string(error);
  }
}

// The list as lines: each capture's name, then "unreadable NAME ERROR" for each problem.
std::string Rendered(const CaptureList& list) {
  std::string text;
  for (const Capture& capture : list.captures) text.append(capture.name) += "\n";
  for (const UnreadableName& name : list.unreadable)
    text += "unreadable " + name.name + " " + ErrorName(name.error) + "\n";
  return text;
}

std::string Rendered(const std::vector<std::string>& captures,
                     const std::vector<std::string>& unreadable) {
  std::string text;
  for (const std::string& name : captures) text += name + "\n";
  for (const std::string& problem : unreadable) text += "unreadable " + problem + "\n";
  return text;
}

std::string Listed(const std::vector<std::string>& given) {
  return Rendered(ListCaptures(given, kOwnFiles));
}

// Whether a child gives up the rights of root, whom permission bits do not refuse.
enum class Rights { kKept, kGivenUp };

// What `work` gives when it runs in a child process, with the `rights` asked for and at most
// `descriptors` open files when given; nothing when root's rights cannot be given up.
constexpr int kCannotDropRights = 100;
template <typename Work>
std::optional<std::string> OutputOfChild(Work work, Rights rights,
                                         std::optional<rlim_t> descriptors = {}) {
  std::array<int, 2> ends{};
  if (::pipe(ends.data()) != 0) return std::string("no pipe");
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    constexpr uid_t kNobody = 65534;
    if (rights == Rights::kGivenUp && ::geteuid() == 0 &&
        (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(kCannotDropRights);
    if (descriptors) {
      const rlimit limit{*descriptors, *descriptors};
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(1);
    }
    ::_exit(WriteAll(ends[1], work()) == 0 ? 0 : 1);
  }
  ::close(ends[1]);
  std::string output;
  std::array<char, 65536> piece{};
  for (ssize_t got = 0; (got = ::read(ends[0], piece.data(), piece.size())) > 0;)
    output.append(piece.data(), static_cast<std::size_t>(got));
  ::close(ends[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
    return std::string("the child did not end normally");
  if (WEXITSTATUS(status) == kCannotDropRights) return std::nullopt;
  if (WEXITSTATUS(status) != 0) output += "the child failed\n";
  return output;
}

class CaptureListTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch_{ScratchDirectory::Current::kYes};
};

struct TreeCase {
  const char* what;
  std::vector<Node> tree;
  std::vector<std::string> given;
  std::vector<std::string> captures;    // in run order
  std::vector<std::string> unreadable;  // "NAME ERROR", in run order
};

TEST_F(CaptureListTest, ADirectoryStandsForItsRegularFilesInNameOrder) {
  const TreeCase cases[] = {
      {"nested folders, each level in name order, a folder's files at its place",
       {{Kind::kDirectory, "t"},
        {Kind::kDirectory, "t/c"},
        {Kind::kFile, "t/c/2"},
        {Kind::kFile, "t/c/1"},
        {Kind::kDirectory, "t/a"},
        {Kind::kFile, "t/a/z"},
        {Kind::kDirectory, "t/a/b"},
        {Kind::kFile, "t/a/b/y"},
        {Kind::kFile, "t/b"},
        {Kind::kFile, "t/a0"}},
       {"t"},
       {"t/a/b/y", "t/a/z", "t/a0", "t/b", "t/c/1", "t/c/2"},
       {}},
      {"byte order: digits by their bytes, capitals before small letters, bytes above 127 last",
       {{Kind::kDirectory, "t"},
        {Kind::kFile, "t/a"},
        {Kind::kFile, "t/\xE9t\xE9"},
        {Kind::kFile, "t/9"},
        {Kind::kFile, "t/10"},
        {Kind::kFile, "t/Z"},
        {Kind::kFile, "t/_"},
        {Kind::kFile, "t/B"},
        {Kind::kFile, "t/a b"}},
       {"t"},
       {"t/10", "t/9", "t/B", "t/Z", "t/_", "t/a", "t/a b", "t/\xE9t\xE9"},
       {}},
      {"names alike in their first 8 bytes, or ending before them: the bytes after decide",
       {{Kind::kDirectory, "t"},
        {Kind::kFile, "t/recipes-b"},
        {Kind::kFile, "t/recipes-a2"},
        {Kind::kFile, "t/recipes-"},
        {Kind::kFile, "t/recipes"},
        {Kind::kFile, "t/recipes-a"},
        {Kind::kFile, "t/recipe"},
        {Kind::kFile, "t/recipes-\xE9"}},
       {"t"},
       {"t/recipe", "t/recipes", "t/recipes-", "t/recipes-a", "t/recipes-a2", "t/recipes-b",
        "t/recipes-\xE9"},
       {}},
      {"hidden files and folders are left out at every level",
       {{Kind::kDirectory, "t"},
        {Kind::kFile, "t/.hidden"},
        {Kind::kDirectory, "t/.git"},
        {Kind::kFile, "t/.git/HEAD"},
        {Kind::kDirectory, "t/sub"},
        {Kind::kFile, "t/sub/.x"},
        {Kind::kFile, "t/sub/kept"},
        {Kind::kFile, "t/kept"}},
       {"t"},
       {"t/kept", "t/sub/kept"},
       {}},
      {"a hidden folder or file given by name is used",
       {{Kind::kDirectory, ".t"}, {Kind::kFile, ".t/a"}, {Kind::kFile, ".t/.b"}},
       {".t", ".t/.b"},
       {".t/a", ".t/.b"},
       {}},
      {"symbolic link loops inside are not followed",
       {{Kind::kDirectory, "t"},
        {Kind::kLink, "t/self", "."},
        {Kind::kDirectory, "t/sub"},
        {Kind::kLink, "t/sub/up", ".."},
        {Kind::kLink, "t/sub/loop", "loop"},
        {Kind::kFile, "t/sub/file"}},
       {"t"},
       {"t/sub/file"},
       {}},
      {"a symbolic link to a file or a folder inside is left out, also when it dangles",
       {{Kind::kDirectory, "t"},
        {Kind::kFile, "t/real"},
        {Kind::kLink, "t/alias", "real"},
        {Kind::kDirectory, "elsewhere"},
        {Kind::kFile, "elsewhere/far"},
        {Kind::kLink, "t/there", "../elsewhere"},
        {Kind::kLink, "t/gone", "nothing"}},
       {"t"},
       {"t/real"},
       {}},
      {"a symbolic link given by name is used: to a file as given, to a folder walked",
       {{Kind::kDirectory, "t"},
        {Kind::kFile, "t/real"},
        {Kind::kLink, "alias", "t/real"},
        {Kind::kLink, "folder", "t"}},
       {"alias", "folder"},
       {"alias", "folder/real"},
       {}},
      {"FIFOs and sockets inside are left out; a FIFO given by name is used",
       {{Kind::kDirectory, "t"},
        {Kind::kFifo, "t/fifo"},
        {Kind::kSocket, "t/socket"},
        {Kind::kFile, "t/file"}},
       {"t", "t/fifo"},
       {"t/file", "t/fifo"},
       {}},
      {"the output files are left out inside, in any case, and used when given by name",
       {{Kind::kDirectory, "t"},
        {Kind::kFile, "t/MEALMAST"},
        {Kind::kFile, "t/mealmast"},
        {Kind::kFile, "t/Import.mmf"},
        {Kind::kDirectory, "t/old"},
        {Kind::kFile, "t/old/REJECTS"},
        {Kind::kFile, "t/old/MM2PLOUT"},
        {Kind::kFile, "t/MEALMAST.TXT"},
        {Kind::kFile, "t/MEALMAS"},
        {Kind::kDirectory, "t/REJECTS"},
        {Kind::kFile, "t/REJECTS/capture"}},
       {"t", "t/MEALMAST"},
       {"t/MEALMAS", "t/MEALMAST.TXT", "t/REJECTS/capture", "t/MEALMAST"},
       {}},
      {"names in the order given, each time it is given",
       {{Kind::kFile, "b"}, {Kind::kFile, "a"}, {Kind::kDirectory, "t"}, {Kind::kFile, "t/a"}},
       {"b", "t", "a", "b", "./a"},
       {"b", "t/a", "a", "b", "./a"},
       {}},
      {"a folder's name is joined with one slash, as given otherwise",
       {{Kind::kDirectory, "t"}, {Kind::kDirectory, "t/s"}, {Kind::kFile, "t/s/f"}},
       {"t/", "./t", "t//s"},
       {"t/s/f", "./t/s/f", "t//s/f"},
       {}},
      {"an empty folder stands for nothing",
       {{Kind::kDirectory, "t"}, {Kind::kDirectory, "t/empty"}, {Kind::kDirectory, "t/.e"}},
       {"t"},
       {},
       {}},
      {"a name that differs only in case finds the one such entry, and is kept as given",
       {{Kind::kFile, "SAMPLE.TXT"},
        {Kind::kDirectory, "Caps"},
        {Kind::kFile, "Caps/f"},
        {Kind::kFile, "Caps/AB"},
        {Kind::kFile, "Caps/ab"}},
       {"sample.txt", "caps", "Caps/Ab", "CAPS/f"},
       {"sample.txt", "Caps/AB", "Caps/ab", "Caps/f"},
       {"Caps/Ab ENOENT", "CAPS/f ENOENT"}},
      {"a missing name is named, and the rest goes on",
       {{Kind::kFile, "a"}, {Kind::kLink, "dangling", "nothing"}, {Kind::kFile, "file"}},
       {"missing", "a", "dangling", "file/x", "none/x"},
       {"a"},
       {"missing ENOENT", "dangling ENOENT", "file/x ENOTDIR", "none/x ENOENT"}},
  };
  for (const TreeCase& each : cases) {
    SCOPED_TRACE(each.what);
    const ScratchDirectory tree(ScratchDirectory::Current::kYes);
    Build(each.tree);
    EXPECT_EQ(Listed(each.given), Rendered(each.captures, each.unreadable));
  }
}

TEST_F(CaptureListTest, NamesThatCannotBeReadAreNamedAndTheRestGoesOn) {
  const TreeCase cases[] = {
      {"a locked file and a locked folder inside",
       {{Kind::kDirectory, "t"},
        {Kind::kFile, "t/a"},
        {Kind::kLockedFile, "t/b"},
        {Kind::kLockedDirectory, "t/c"},
        {Kind::kFile, "t/c/hidden"},
        {Kind::kFile, "t/d"}},
       {"t"},
       {"t/a", "t/d"},
       {"t/b EACCES", "t/c EACCES"}},
      {"a folder that can be listed but not entered",
       {{Kind::kDirectory, "t"},
        {Kind::kUnsearchable, "t/s"},
        {Kind::kFile, "t/s/f"},
        {Kind::kFile, "t/z"}},
       {"t"},
       {"t/z"},
       {"t/s/f EACCES"}},
      {"a locked file and a locked folder given by name",
       {{Kind::kLockedFile, "file"}, {Kind::kLockedDirectory, "folder"}, {Kind::kFile, "ok"}},
       {"file", "folder", "ok"},
       {"ok"},
       {"file EACCES", "folder EACCES"}},
      {"a locked file inside is left out silently when it is an output file",
       {{Kind::kDirectory, "t"}, {Kind::kLockedFile, "t/REJECTS"}, {Kind::kFile, "t/a"}},
       {"t"},
       {"t/a"},
       {}},
  };
  ASSERT_EQ(::chmod(scratch_.Path().c_str(), 0755), 0);  // the child may be another user
  for (const TreeCase& each : cases) {
    SCOPED_TRACE(each.what);
    const ScratchDirectory tree(ScratchDirectory::Current::kYes);
    ASSERT_EQ(::chmod(tree.Path().c_str(), 0755), 0);
    Build(each.tree);
    const std::optional<std::string> listed =
        OutputOfChild([&] { return Listed(each.given); }, Rights::kGivenUp);
    if (!listed) GTEST_SKIP() << "running as root, and the rights of root cannot be given up";
    EXPECT_EQ(*listed, Rendered(each.captures, each.unreadable));
  }
}

TEST_F(CaptureListTest, EachCaptureCarriesItsFilesIdentity) {
  Build({{Kind::kDirectory, "t"}, {Kind::kFile, "t/a"}, {Kind::kFile, "t/b"}});
  ASSERT_EQ(::link("t/a", "t/c"), 0);
  const std::vector<std::string> given = {"t", "t/a", "t/b"};
  const CaptureList list = ListCaptures(given, kOwnFiles);
  ASSERT_EQ(Rendered(list), "t/a\nt/b\nt/c\nt/a\nt/b\n");
  for (const Capture& capture : list.captures) {
    struct stat info {};
    ASSERT_EQ(::stat(std::string(capture.name).c_str(), &info), 0) << capture.name;
    EXPECT_EQ(capture.device, info.st_dev) << capture.name;
    EXPECT_EQ(capture.inode, info.st_ino) << capture.name;
  }
  EXPECT_NE(list.captures[0].inode, list.captures[1].inode);
  EXPECT_EQ(list.captures[0].inode, list.captures[2].inode) << "a hard link is the same file";
}

// Making and removing 100,000 files takes the file system seconds: the test is labelled slow.
using CaptureListSlowTest = CaptureListTest;

// A folder of many files has their readability asked on helper threads, in batches of the
// entries as the listing finds them, and a batch answered is filled again: locked files among
// a dozen batches, the first and last names among them, are each named, and every other file is
// listed, in name order.
TEST_F(CaptureListTest, LockedFilesAmongAFolderOfManyAreEachNamed) {
  constexpr int kFiles = 3000;
  const std::vector<int> locked = {0,    1,    187,  188,  374,  375,  750,  1124, 1125,
                                   1311, 1498, 1499, 1500, 2047, 2048, 2600, 2998, 2999};
  ASSERT_EQ(::chmod(scratch_.Path().c_str(), 0755), 0);  // the child may be another user
  std::vector<Node> tree = {{Kind::kDirectory, "t"}};
  std::vector<std::string> paths;
  for (int index = 0; index < kFiles; ++index) {
    std::array<char, 16> name{};
    std::snprintf(name.data(), name.size(), "t/%04d", index);
    paths.emplace_back(name.data());
  }
  std::vector<std::string> captures;
  std::vector<std::string> unreadable;
  for (int index = 0; index < kFiles; ++index) {
    const bool is_locked = std::find(locked.begin(), locked.end(), index) != locked.end();
    const std::string& path = paths[static_cast<std::size_t>(index)];
    tree.push_back({is_locked ? Kind::kLockedFile : Kind::kFile, path.c_str()});
    if (is_locked) {
      unreadable.push_back(path + " EACCES");
    } else {
      captures.push_back(path);
    }
  }
  Build(tree);
  const std::optional<std::string> listed =
      OutputOfChild([] { return Listed({"t"}); }, Rights::kGivenUp);
  if (!listed) GTEST_SKIP() << "running as root, and the rights of root cannot be given up";
  EXPECT_EQ(*listed, Rendered(captures, unreadable));
}

TEST_F(CaptureListSlowTest, AFolderOfAHundredThousandFiles) {
  constexpr int kFiles = 100'000;
  MakeDirectory("many", 0755);
  const int folder = ::open("many", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  std::vector<std::string> expected;
  for (int index = kFiles - 1; index >= 0; --index) {  // made in the reverse of name order
    std::array<char, 16> name{};
    std::snprintf(name.data(), name.size(), "%06d.mmf", index);
    const int file = ::openat(folder, name.data(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0) << name.data();
    ::close(file);
  }
  ::close(folder);
  for (int index = 0; index < kFiles; ++index) {
    std::array<char, 24> name{};
    std::snprintf(name.data(), name.size(), "many/%06d.mmf", index);
    expected.emplace_back(name.data());
  }
  EXPECT_EQ(Listed({"many"}), Rendered(expected, {}));
}

// Removes the levels of the deep tree from the open deepest one up, by descriptor: removing it by
// its names, thousands of bytes long, would take the kernel seconds.
void RemoveUpwards(int deepest, int depth) {
  int level = deepest;
  for (int up = 0; up < depth; ++up) {
    for (const char* file : {"f", "g/x"}) {
      EXPECT_EQ(::unlinkat(level, file, 0), 0) << file;
    }
    for (const char* folder : {"g", "d"}) {
      const bool removed = ::unlinkat(level, folder, AT_REMOVEDIR) == 0;
      EXPECT_TRUE(removed || errno == ENOENT) << folder;  // the deepest level has no "d"
    }
    const int parent = ::openat(level, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(level);
    ASSERT_GE(parent, 0);
    level = parent;
  }
  EXPECT_EQ(::unlinkat(level, "deep", AT_REMOVEDIR), 0);
  ::close(level);
}

TEST_F(CaptureListTest, ATreeAThousandDeepIsWalkedWithAHandfulOfDescriptors) {
  // Each level holds a folder "d" that goes deeper, a file "f" and a folder "g" with a file "x":
  // "g" comes after the whole of "d", so the walk must find its way back up to every level.
  constexpr int kDepth = 1000;
  int level = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(level, 0);
  ASSERT_EQ(::mkdirat(level, "deep", 0755), 0);
  std::vector<std::string> levels;  // the name of each level
  std::string name = "deep";
  for (int depth = 0; depth < kDepth; ++depth) {
    const int next = ::openat(level, depth == 0 ? "deep" : "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(next, 0) << depth;
    ::close(level);
    level = next;
    if (depth > 0) name += "/d";
    levels.push_back(name);
    if (depth + 1 < kDepth) {
      ASSERT_EQ(::mkdirat(level, "d", 0755), 0);
    }
    ASSERT_EQ(::mkdirat(level, "g", 0755), 0);
    for (const char* file : {"f", "g/x"}) {
      const int made = ::openat(level, file, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_GE(made, 0) << depth;
      ::close(made);
    }
  }
  std::vector<std::string> expected;
  for (auto each = levels.rbegin(); each != levels.rend(); ++each) {
    expected.push_back(*each + "/f");
    expected.push_back(*each + "/g/x");
  }
  // A walk that held a descriptor per level would run out at once.
  constexpr rlim_t kDescriptors = 16;
  const std::optional<std::string> listed =
      OutputOfChild([] { return Listed({"deep"}); }, Rights::kKept, kDescriptors);
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(*listed, Rendered(expected, {}));
  RemoveUpwards(level, kDepth);
}

// The compact list gives back each capture as added, whatever the lengths of the names (none,
// within and past a std::string's own room), the devices (met again after another) and the
// walked mark, before and after it is trimmed and grown again.
TEST(CapturesTest, EachCaptureReadsBackAsAdded) {
  const std::string long_name(300, 'n');
  const std::vector<Capture> added = {
      {"A.TXT", 5, 100, true},      {"", 5, 101, false},         {long_name, 9, 102, true},
      {"dir/B.TXT", 5, 103, false}, {"dir/sub/C", 7, 104, true}, {"D", 9, 105, false},
  };
  Captures captures;
  captures.Reserve(2, 10);
  const auto same = [](const Capture& one, const Capture& other) {
    return one.name == other.name && one.device == other.device && one.inode == other.inode &&
           one.walked == other.walked;
  };
  for (std::size_t count = 0; count < added.size(); ++count) {
    captures.Add(added[count]);
    if (count == 2) captures.ShrinkToFit();
    ASSERT_EQ(captures.size(), count + 1);
    for (std::size_t index = 0; index <= count; ++index)
      EXPECT_TRUE(same(captures[index], added[index])) << index << " of " << count + 1;
  }
  std::size_t index = 0;
  for (const Capture capture : captures) EXPECT_TRUE(same(capture, added[index++]));
  EXPECT_EQ(index, added.size());
  EXPECT_TRUE(same(captures.front(), added.front()));
}

}  // namespace
}  // namespace recipesort
