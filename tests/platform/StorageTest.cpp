/*
 * Exercises the synchronous file and folder wrappers over a per-process app-data folder whose
 * LocalState subfolder is the local root. The tests cover name checks, collision options, lookups,
 * root protection, renames and moves, symbolic links, enum checks and cancellation. SetUp points
 * the app-data root at the temporary folder, resets the current storage manager and takes its
 * local folder, so each test starts from a fresh manager. TearDown resets the root and deletes the
 * whole tree. Failures are checked by exception type and, where the code matters, by the platform
 * result carried directly or nested inside the exception.
 */
#include "platform/Utils/FileUtils.h"
#include "platform/WinUtils/Storage/File.h"
#include "platform/WinUtils/Storage/Folder.h"
#include "platform/WinUtils/StorageManager.h"
#include "platform/WinUtils/Utils/FileNotFoundException.h"
#include "runtime/storage/StorageRoots.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using namespace Veltrix::WinUtils;
using namespace Veltrix::WinUtils::Storage;

namespace {

std::string ReadText(const fs::path& path)
{
    // Binary mode keeps bytes exactly as written, so comparisons against literal text hold.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The platform failure nested in an error, or 0 when there is none.
int32_t NestedResult(const std::exception& e)
{
    try {
        // rethrow_if_nested only throws when e carries a nested exception. Otherwise it returns
        // and the function falls through to 0. A nested exception of any other type is swallowed
        // by the catch-all and also gives 0.
        std::rethrow_if_nested(e);
    } catch (const Runtime::PlatformException& inner) {
        return inner.HResult();
    } catch (...) {
    }
    return 0;
}

// Every file and folder below `folder`, as relative paths.
std::set<std::string> Tree(const fs::path& folder)
{
    std::set<std::string> items;
    // The recursive iterator does not follow directory links by default, so a link is listed as an
    // entry but its target is not walked.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        items.insert(fs::relative(entry.path(), folder).string());
    return items;
}

} // namespace

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Runtime::StorageRoots::SetAppDataFolder(m_dataFolder);
        StorageManager::SetCurrent(nullptr);
        m_local = StorageManager::Current()->LocalFolder();
    }
    void TearDown() override
    {
        Runtime::StorageRoots::SetAppDataFolder({});
        fs::remove_all(m_dataFolder);
    }

    // Built independently of the wrappers so the paths they report can be checked against it.
    fs::path LocalPath() const { return m_dataFolder / "LocalState"; }

    const fs::path m_dataFolder = fs::temp_directory_path() / ("mimblet-storage-" + std::to_string(::getpid()));
    std::shared_ptr<IFolder> m_local;
};

TEST_F(StorageTest, Names_ThatCouldLeaveTheFolderAreRefusedEverywhere)
{
    // Given a folder with a file in it
    auto sub = m_local->CreateFolder("sub");
    auto file = sub->CreateFile("f.txt");
    // Snapshot of the whole data folder, compared at the end to show that no refused call left
    // anything behind.
    const auto before = Tree(m_dataFolder);

    // The last name is built with an explicit length so its embedded NUL is kept; a plain literal
    // would end at that NUL.
    const std::vector<std::string> badNames = {"", ".", "..", "a/b", "../escape", "x\\y", std::string("a\0b", 3)};
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> operations = {
        {"CreateFile", [&](const std::string& n) { sub->CreateFile(n, CreationCollisionOption::OpenIfExists); }},
        {"CreateFolder", [&](const std::string& n) { sub->CreateFolder(n, CreationCollisionOption::OpenIfExists); }},
        {"GetFile", [&](const std::string& n) { sub->GetFile(n); }},
        {"GetFolder", [&](const std::string& n) { sub->GetFolder(n); }},
        {"CheckExists", [&](const std::string& n) { sub->CheckExists(n); }},
        {"Folder::Rename", [&](const std::string& n) { sub->Rename(n); }},
        {"File::Rename", [&](const std::string& n) { file->Rename(n); }},
    };
    // Every operation is tried with every name, 7 by 7, giving 49 expected argument errors, each
    // reported with its operation and name.
    for (const auto& [operation, run] : operations)
        for (const auto& name : badNames) {
            // Empty names are argument-null errors, the others argument errors.
            EXPECT_THROW(run(name), Runtime::ArgumentException) << operation << " '" << name << "'";
        }

    // Then nothing was made, renamed or moved anywhere
    EXPECT_EQ(Tree(m_dataFolder), before);
    EXPECT_EQ(file->Name(), "f.txt");
}

TEST_F(StorageTest, CreateFile_CollisionOptions)
{
    // The file is written straight to disk, so the collision options meet a file the wrapper did
    // not create.
    WriteText(LocalPath() / "f.txt", "old");

    // FailIfExists: an input/output error with the platform's failure inside
    try {
        m_local->CreateFile("f.txt", CreationCollisionOption::FailIfExists);
        FAIL() << "expected an IOException";
    } catch (const Runtime::IOException& e) {
        // The already-exists code is expected nested inside the IOException, not as the outer
        // exception's own result.
        EXPECT_EQ(NestedResult(e), File::FILE_ALREADY_EXISTS);
    }
    // OpenIfExists keeps the contents, ReplaceExisting empties the file
    EXPECT_EQ(m_local->CreateFile("f.txt", CreationCollisionOption::OpenIfExists)->Name(), "f.txt");
    EXPECT_EQ(ReadText(LocalPath() / "f.txt"), "old");
    m_local->CreateFile("f.txt", CreationCollisionOption::ReplaceExisting);
    EXPECT_EQ(ReadText(LocalPath() / "f.txt"), "");
    // GenerateUniqueName numbers the copies before the extension
    EXPECT_EQ(m_local->CreateFile("f.txt", CreationCollisionOption::GenerateUniqueName)->Name(), "f (2).txt");
    // A second unique-name request skips the taken "f (2).txt" and counts on to 3.
    EXPECT_EQ(m_local->CreateFile("f.txt", CreationCollisionOption::GenerateUniqueName)->Name(), "f (3).txt");
    // A name taken by a folder is taken for a file too
    m_local->CreateFolder("d");
    // ReplaceExisting does not replace a folder with a file; the check below confirms the folder
    // survives.
    EXPECT_THROW(m_local->CreateFile("d", CreationCollisionOption::ReplaceExisting), Runtime::IOException);
    EXPECT_EQ(m_local->CheckExists("d"), ExistenceCheck::FolderExists);
}

TEST_F(StorageTest, CreateFolder_CollisionOptions)
{
    auto d = m_local->CreateFolder("d");
    d->CreateFile("inside.txt");

    EXPECT_THROW(m_local->CreateFolder("d", CreationCollisionOption::FailIfExists), Runtime::IOException);
    EXPECT_EQ(m_local->CreateFolder("d", CreationCollisionOption::OpenIfExists)->GetFiles().size(), 1u);
    EXPECT_EQ(m_local->CreateFolder("d", CreationCollisionOption::GenerateUniqueName)->Name(), "d (2)");
    // ReplaceExisting gives an empty folder under the same name, so the file made earlier is gone.
    EXPECT_TRUE(m_local->CreateFolder("d", CreationCollisionOption::ReplaceExisting)->GetFiles().empty());
}

TEST_F(StorageTest, Lookups_ExistenceListsAndMissingItems)
{
    m_local->CreateFolder("b-folder");
    m_local->CreateFile("c.txt");
    // Files are created out of order, so the checks below show that GetFiles returns them sorted
    // by name.
    m_local->CreateFile("a.txt");

    EXPECT_EQ(m_local->CheckExists("a.txt"), ExistenceCheck::FileExists);
    EXPECT_EQ(m_local->CheckExists("b-folder"), ExistenceCheck::FolderExists);
    EXPECT_EQ(m_local->CheckExists("missing"), ExistenceCheck::NotFound);

    const auto files = m_local->GetFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0]->Name(), "a.txt");
    EXPECT_EQ(files[1]->Name(), "c.txt");
    EXPECT_EQ(files[0]->Path(), (LocalPath() / "a.txt").string());
    ASSERT_EQ(m_local->GetFolders().size(), 1u);
    EXPECT_EQ(m_local->GetFolders()[0]->Name(), "b-folder");

    try {
        m_local->GetFile("missing");
        FAIL() << "expected a not-found error";
    } catch (const Runtime::PlatformException& e) {
        EXPECT_EQ(e.HResult(), Runtime::HResults::FileNotFound);
    }
    // A name that exists as a file is not found as a folder; only the base PlatformException type
    // is checked here.
    EXPECT_THROW(m_local->GetFolder("a.txt"), Runtime::PlatformException);
}

TEST_F(StorageTest, RootFolders_RefuseDeleteAndRename_AGoneFolderIsNotFound)
{
    EXPECT_EQ(m_local->Path(), LocalPath().string());
    // Both the local and the roaming roots refuse, with their messages matched exactly.
    for (const auto& root : {m_local, StorageManager::Current()->RoamingFolder()}) {
        try {
            root->Delete();
            FAIL();
        } catch (const Runtime::InvalidOperationException& e) {
            EXPECT_STREQ(e.what(), "Cannot delete root storage folder.");
        }
        try {
            root->Rename("elsewhere");
            FAIL();
        } catch (const Runtime::InvalidOperationException& e) {
            EXPECT_STREQ(e.what(), "Cannot rename root storage folder.");
        }
    }
    EXPECT_TRUE(fs::is_directory(LocalPath()));

    // A folder deleted behind its wrapper's back: every operation reports it gone
    auto gone = m_local->CreateFolder("gone");
    // The folder is removed behind the wrapper's back, so the wrapper keeps a path that no longer
    // exists.
    fs::remove(LocalPath() / "gone");
    try {
        gone->CreateFile("x");
        FAIL();
    } catch (const Utils::FileNotFoundException& e) {
        EXPECT_EQ(NestedResult(e), Runtime::HResults::FileNotFound);
    }
    // The failed create must not have recreated the missing folder.
    EXPECT_FALSE(fs::exists(LocalPath() / "gone"));
}

TEST_F(StorageTest, RenameAndMove_FollowTheFile_AndStayInsideTheRoot)
{
    auto file = m_local->CreateFile("a.txt");
    auto sub = m_local->CreateFolder("sub");
    WriteText(LocalPath() / "a.txt", "data");
    WriteText(LocalPath() / "taken.txt", "other");

    file->Rename("b.txt");
    EXPECT_EQ(file->Name(), "b.txt");
    // The refused rename leaves the name b.txt, which the unique-name rename below starts from.
    EXPECT_THROW(file->Rename("taken.txt", NameCollisionOption::FailIfExists), Runtime::IOException);
    file->Rename("taken.txt", NameCollisionOption::GenerateUniqueName);
    // The unique name is derived from the requested "taken.txt", not from the file's current name.
    EXPECT_EQ(file->Name(), "taken (2).txt");

    file->Move(sub->Path() + "/moved.txt");
    EXPECT_EQ(file->Path(), (LocalPath() / "sub" / "moved.txt").string());
    EXPECT_EQ(ReadText(file->Path()), "data");
    // taken.txt was never touched by the renames, so it keeps its own text.
    EXPECT_EQ(ReadText(LocalPath() / "taken.txt"), "other");

    // Not into a folder outside the local folder, nor up through ".."
    const fs::path outside = m_dataFolder / "TempState";
    fs::create_directories(outside);
    // The same outside folder is targeted directly and again through "..", and both moves are
    // refused before anything is written there.
    EXPECT_THROW(file->Move(outside.string() + "/x.txt"), Runtime::ArgumentException);
    EXPECT_THROW(file->Move(sub->Path() + "/../../TempState/x.txt"), Runtime::ArgumentException);
    EXPECT_TRUE(fs::is_empty(outside));

    // Folder rename: the wrapper follows
    sub->Rename("renamed");
    EXPECT_EQ(sub->Name(), "renamed");
    EXPECT_EQ(sub->GetFiles().size(), 1u);
}

TEST_F(StorageTest, SymbolicLinksOutOfTheRoot_AreRefusedByEveryOperation_LinksWithinItWork)
{
    // Given a folder outside the local folder, and links to it and within the local folder
    const fs::path outside = m_dataFolder / "TempState" / "outside";
    fs::create_directories(outside);
    WriteText(outside / "secret.txt", "secret");
    auto sub = m_local->CreateFolder("sub");
    WriteText(LocalPath() / "sub" / "f.txt", "inside");
    auto turned = m_local->CreateFolder("turned");
    WriteText(LocalPath() / "turned" / "secret.txt", "mine");
    auto turnedFile = turned->GetFile("secret.txt");
    // The wrappers for turned and its file were taken above, before these links exist.
    fs::create_directory_symlink(outside, LocalPath() / "out");
    fs::create_symlink(outside / "secret.txt", LocalPath() / "leak.txt");
    // ghost.txt points at a file that does not exist.
    fs::create_symlink(outside / "none.txt", LocalPath() / "ghost.txt");
    fs::create_directory_symlink(LocalPath() / "sub", LocalPath() / "inner");
    fs::create_symlink(LocalPath() / "sub" / "f.txt", LocalPath() / "alias.txt");
    // A folder already reached is later replaced by a link that leads out
    fs::remove_all(LocalPath() / "turned");
    // The real folder is swapped for a same-named link to outside, so the earlier wrappers now
    // lead out of the root.
    fs::create_directory_symlink(outside, LocalPath() / "turned");

    const std::vector<std::pair<const char*, std::function<void()>>> refused = {
        {"GetFolder", [&] { m_local->GetFolder("out"); }},
        {"GetFile", [&] { m_local->GetFile("leak.txt"); }},
        {"CheckExists", [&] { m_local->CheckExists("out"); }},
        {"CheckExists of a link to nothing", [&] { m_local->CheckExists("ghost.txt"); }},
        {"CreateFile over a link", [&] { m_local->CreateFile("leak.txt", CreationCollisionOption::OpenIfExists); }},
        {"CreateFile through a link to nothing", [&] { m_local->CreateFile("ghost.txt", CreationCollisionOption::ReplaceExisting); }},
        {"CreateFolder over a link", [&] { m_local->CreateFolder("out", CreationCollisionOption::OpenIfExists); }},
        {"folder path through a link", [&] { Veltrix::Utils::FileUtils::GetOrCreateFolderFromPath(m_local, "out/deeper/"); }},
        {"listing a turned folder", [&] { turned->GetFiles(); }},
        {"creating in a turned folder", [&] { turned->CreateFile("new.txt"); }},
        {"deleting a turned folder", [&] { turned->Delete(); }},
        {"opening a turned file", [&] { turnedFile->Open(FileAccess::ReadAndWrite); }},
        {"deleting a turned file", [&] { turnedFile->Delete(); }},
        {"renaming a turned file", [&] { turnedFile->Rename("other.txt"); }},
    };
    // Each operation must throw a PlatformException carrying AccessDenied; one that runs through
    // is reported by name and the loop continues.
    for (const auto& [operation, run] : refused) {
        try {
            run();
            ADD_FAILURE() << operation << " was allowed";
        } catch (const Runtime::PlatformException& e) {
            EXPECT_EQ(e.HResult(), Runtime::HResults::AccessDenied) << operation;
        }
    }
    // The address-based stream helper refuses a link to an outside file and a path through an
    // outside folder link with an argument error.
    for (const char* address : {"ms-appdata:///local/leak.txt", "ms-appdata:///local/out/secret.txt"})
        EXPECT_THROW(Veltrix::Utils::FileUtils::GetFileStream(address), Runtime::ArgumentException) << address;
    // The path-based open gives null instead of throwing for a path through an outside link.
    EXPECT_EQ(Veltrix::Utils::FileUtils::OpenFileFromPath(m_local, "out/secret.txt"), nullptr);

    // Listings leave the links out; links that stay inside are items like any other
    std::set<std::string> files, folders;
    for (const auto& file : m_local->GetFiles())
        files.insert(file->Name());
    for (const auto& folder : m_local->GetFolders())
        folders.insert(folder->Name());
    // leak.txt and ghost.txt lead out or nowhere and are left out of the listing; out and turned
    // are likewise dropped from the folders.
    EXPECT_EQ(files, (std::set<std::string>{"alias.txt"}));
    EXPECT_EQ(folders, (std::set<std::string>{"inner", "sub"}));
    EXPECT_EQ(m_local->GetFolder("inner")->GetFiles().size(), 1u);
    auto alias = m_local->GetFile("alias.txt")->Open(FileAccess::Read);
    // Six bytes is the length of "inside", the text the alias leads to.
    EXPECT_EQ(alias->Size(), 6u);
    EXPECT_EQ(Veltrix::Utils::FileUtils::GetFileStream("ms-appdata:///local/inner/f.txt")->Size(), 6u);

    // And nothing outside was made, changed or removed
    EXPECT_EQ(Tree(outside), (std::set<std::string>{"secret.txt"}));
    EXPECT_EQ(ReadText(outside / "secret.txt"), "secret");
}

TEST_F(StorageTest, OptionsOutsideTheirEnumeration_AndCancelledTokens)
{
    auto file = m_local->CreateFile("f.txt");
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { m_local->CreateFile("x", static_cast<CreationCollisionOption>(7)); }, "Unrecognized CreationCollisionOption value: 7"},
        {[&] { m_local->CreateFolder("x", static_cast<CreationCollisionOption>(-1)); }, "Unrecognized CreationCollisionOption value: -1"},
        {[&] { file->Rename("y", static_cast<NameCollisionOption>(3)); }, "Unrecognized NameCollisionOption value: 3"},
        {[&] { file->Open(static_cast<FileAccess>(2)); }, "Unrecognized FileAccess value: 2"},
    };
    // Each out-of-range value must raise an ArgumentException naming the enum and the raw integer,
    // such as 7 for CreationCollisionOption.
    for (const auto& [run, message] : cases) {
        try {
            run();
            ADD_FAILURE() << message;
        } catch (const Runtime::ArgumentException& e) {
            EXPECT_EQ(e.what(), message);
        }
    }

    std::stop_source stop;
    // The stop is requested before any call, so every operation below receives an already
    // cancelled token.
    stop.request_stop();
    EXPECT_THROW(m_local->CreateFile("x", CreationCollisionOption::OpenIfExists, stop.get_token()), Runtime::OperationCanceledException);
    EXPECT_THROW(file->Delete(stop.get_token()), Runtime::OperationCanceledException);
    // Cancelled calls leave the disk as it was: x was not created and f.txt was not deleted.
    EXPECT_EQ(m_local->CheckExists("x"), ExistenceCheck::NotFound);
    EXPECT_EQ(m_local->CheckExists("f.txt"), ExistenceCheck::FileExists);
}

TEST_F(StorageTest, OpenedStreams_ReadAndWriteTheFile)
{
    auto file = m_local->CreateFile("f.txt");
    {
        // The writing stream is scoped so it is released before the file is reopened for reading.
        auto stream = file->Open(FileAccess::ReadAndWrite);
        stream->Write("hello", 5);
    }
    auto reader = file->Open(FileAccess::Read);
    EXPECT_EQ(reader->Position(), 0u);
    // Eight zeroed bytes leave room after the five read, so the text stays NUL-terminated for
    // EXPECT_STREQ.
    char text[8] = {};
    EXPECT_EQ(reader->Read(text, sizeof text), 5u);
    EXPECT_STREQ(text, "hello");
    EXPECT_FALSE(reader->CanWrite());

    file->Delete();
    // The wrapper outlives the deleted file, but opening through it now fails.
    EXPECT_THROW(file->Open(FileAccess::ReadAndWrite), Runtime::PlatformException);
    EXPECT_FALSE(fs::exists(LocalPath() / "f.txt"));
}

TEST_F(StorageTest, Current_IsMadeOnceForAllThreads)
{
    // Reset again so every thread races to build the manager for the first time.
    StorageManager::SetCurrent(nullptr);
    std::vector<std::shared_ptr<IStorageManager>> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = StorageManager::Current(); });
    for (auto& t : threads)
        t.join();
    for (const auto& manager : seen)
        EXPECT_EQ(manager, seen[0]);
}
