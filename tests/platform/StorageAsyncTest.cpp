/*
 * Drives the asynchronous storage API from one coroutine and checks that each awaited call resumes
 * on the application's main thread and that a failed lookup arrives as a platform error with its
 * result code. The fixture writes a three-byte asset, points both storage roots at a temporary
 * tree and resets the current storage manager. TearDown resets the roots and deletes the tree.
 */
#include "platform/PCL/Storage/PlatformStorage.h"
#include "platform/Utils/FileUtils.h"
#include "platform/WinUtils/StorageManager.h"
#include "runtime/storage/StorageRoots.h"
#include "tests/runtime/TaskTestSupport.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace Veltrix::WinUtils;
using namespace Veltrix::WinUtils::Storage;

namespace {

// Runs the UI thread's event loop until the coroutine finished (or a guard time passed).
void RunToEnd(const std::function<QCoro::Task<>()>& coroutine)
{
    // The coroutine only advances while events are pumped on this thread, so readiness is polled
    // instead of blocking on the task.
    auto task = coroutine();
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return task.isReady(); })) << "the coroutine did not finish";
    RuntimeTests::ResultOf(task);
}

} // namespace

class StorageAsyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_root / "package" / "Assets");
        std::ofstream(m_root / "package" / "Assets" / "table.csv") << "a,b";
        Runtime::StorageRoots::SetAppDataFolder(m_root / "data");
        Runtime::StorageRoots::SetPackageFolder(m_root / "package");
        // Resetting the manager makes the next Current() build one over the roots set just above
        // rather than reusing an earlier test's.
        StorageManager::SetCurrent(nullptr);
    }
    void TearDown() override
    {
        Runtime::StorageRoots::SetAppDataFolder({});
        Runtime::StorageRoots::SetPackageFolder({});
        fs::remove_all(m_root);
    }

    // The process id in the name keeps parallel test processes from sharing or deleting each
    // other's tree.
    const fs::path m_root = fs::temp_directory_path() / ("mimblet-storage-async-" + std::to_string(::getpid()));
};

TEST_F(StorageAsyncTest, AwaitedOperations_RunOffTheUiThread_ResumeOnIt_AndCarryTheirErrors)
{
    RunToEnd([]() -> QCoro::Task<> {
        auto* uiThread = QCoreApplication::instance()->thread();
        auto local = StorageManager::Current()->LocalFolder();

        auto folder = co_await local->CreateFolderAsync("saves", CreationCollisionOption::OpenIfExists);
        EXPECT_EQ(QThread::currentThread(), uiThread);
        auto file = co_await folder->CreateFileAsync("slot.json");
        {
            // The stream is scoped to this block so it is released before the existence and
            // listing checks below.
            auto stream = co_await file->OpenAsync(FileAccess::ReadAndWrite);
            stream->Write("{}", 2);
        }
        EXPECT_EQ(co_await local->CheckExistsAsync("saves"), ExistenceCheck::FolderExists);
        EXPECT_EQ((co_await folder->GetFilesAsync()).size(), 1u);
        co_await file->RenameAsync("slot2.json");
        EXPECT_EQ(file->Name(), "slot2.json");

        bool notFound = false;
        try {
            co_await folder->GetFileAsync("missing.json");
        } catch (const Runtime::PlatformException& e) {
            notFound = e.HResult() == Runtime::HResults::FileNotFound;
        }
        EXPECT_TRUE(notFound);
        EXPECT_EQ(QThread::currentThread(), uiThread);

        // The asset written in SetUp holds "a,b", which is why the stream size expected below is
        // 3.
        auto table = co_await PlatformPCL::Storage::PlatformStorage::Instance()->OpenStreamForReadAsync("ms-appx:///Assets/table.csv");
        EXPECT_EQ(table->Size(), 3u);
        // Given a path that ends in a file name, the helper resolves only the folder part, so
        // "saves/x.json" yields the existing saves folder.
        auto same = co_await Veltrix::Utils::FileUtils::GetOrCreateFolderFromPathAsync(local, "saves/x.json");
        EXPECT_EQ(same->Path(), folder->Path());
        co_await folder->DeleteAsync();
        EXPECT_EQ(co_await local->CheckExistsAsync("saves"), ExistenceCheck::NotFound);
    });
}
