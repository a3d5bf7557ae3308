/*
 * Checks asynchronous file reads: ReadAsync queues a request, a job thread performs the read, and
 * the completion callback runs later, inside ProcessFinishedJobs on the test's own thread. The
 * fixture starts the job manager before each test and has the callback store its outcome in
 * fixture members. Those members can be plain because that callback and the test share a thread,
 * while the recorded read thread id is atomic because a job thread writes it as the test polls.
 */
#include "FileSystemFixture.h"

#include "threading/TestJobs.h"

#include <atomic>
#include <thread>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace
{
// Records the thread that runs each read.
class RecordingFileSystem : public WINFileSystem
{
public:
	using WINFileSystem::WINFileSystem;

	FSResult Read(int iHandle, void* pBuffer, size_t uiElementSize, size_t uiCount, size_t* pElementsRead) override
	{
		// Stored before the base call, so a set id proves that the read has begun, not that it has
		// finished.
		m_ReadThread = std::this_thread::get_id();
		return WINFileSystem::Read(iHandle, pBuffer, uiElementSize, uiCount, pElementsRead);
	}

	std::atomic<std::thread::id> m_ReadThread{};
};

class ReadAsyncTest : public FileSystemTest
{
protected:
	void SetUp() override
	{
		FileSystemTest::SetUp();
		m_JobManager.Start();
	}

	void TearDown() override
	{
		// Stopped before the base fixture goes down. A test may already have called Stop itself,
		// so a second call has to be harmless.
		m_JobManager.Stop();
		FileSystemTest::TearDown();
	}

	// ReadAsync is given the request's address, so the caller keeps both the request and the
	// buffer alive until the completion. With an element size of 1, uiCount is a number of bytes.
	FSReadRequest MakeRequest(int iHandle, char* pBuffer, size_t uiCount)
	{
		FSReadRequest request;
		request.m_iHandle = iHandle;
		request.m_pBuffer = pBuffer;
		request.m_uiElementSize = 1;
		request.m_uiCount = uiCount;
		request.m_OnReadFinished = [this](FSReadRequest* pRequest, FSResult eResult) {
			m_pFinishedRequest = pRequest;
			m_eResult = eResult;
			m_FinishThread = std::this_thread::get_id();
			++m_iFinished;
		};
		return request;
	}

	bool ProcessUntilFinished()
	{
		// The callback runs only when finished jobs are processed, so the wait has to pump them
		// itself.
		return WaitUntil([&] {
			m_JobManager.ProcessFinishedJobs();
			return m_iFinished > 0;
		});
	}

	RecordingFileSystem m_Recording{&m_JobManager};
	FSReadRequest* m_pFinishedRequest = nullptr;
	// Starts as a result no test here expects, so a callback that never ran cannot pass for
	// success.
	FSResult m_eResult = FSR_INVALID_OPEN_FLAGS;
	std::thread::id m_FinishThread{};
	int m_iFinished = 0;
};
} // namespace

TEST_F(ReadAsyncTest, TheFileSystemGroupIsTheFirstOne)
{
	EXPECT_EQ(m_FileSystem.GetJobGroupId(), 0);
	EXPECT_EQ(m_Recording.GetJobGroupId(), 1);
}

TEST_F(ReadAsyncTest, ReadsOnTheFileThreadAndCompletesOnTheMainThread)
{
	const int iHandle = m_Recording.Open(MakeFile("model.vox", "VOX 150").c_str(), FSO_READ | FSO_BINARY);
	char buffer[7] = {};
	FSReadRequest request = MakeRequest(iHandle, buffer, 7);

	ASSERT_EQ(m_Recording.ReadAsync(&request), FSR_OK);
	ASSERT_TRUE(WaitUntil([&] { return m_Recording.m_ReadThread.load() != std::thread::id(); }));
	// Gives the read time to end, so a count of 0 shows a held-back completion and not merely a
	// slow read.
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	EXPECT_EQ(m_iFinished, 0) << "the completion waits for ProcessFinishedJobs";

	ASSERT_TRUE(ProcessUntilFinished());
	EXPECT_EQ(m_iFinished, 1);
	EXPECT_EQ(m_pFinishedRequest, &request);
	EXPECT_EQ(m_eResult, FSR_OK);
	EXPECT_EQ(request.m_uiElementsRead, 7u);
	EXPECT_EQ(std::string(buffer, 7), "VOX 150");
	EXPECT_EQ(m_FinishThread, std::this_thread::get_id());
	const JobThread* pFileThread = m_JobManager.GetThreads()[1];
	ASSERT_EQ(pFileThread->m_eThreadType, JT_FILE_IO);
	EXPECT_EQ(m_Recording.m_ReadThread.load(), pFileThread->m_pThread->get_id());
}

TEST_F(ReadAsyncTest, ShortReadReachesTheCompletion)
{
	const int iHandle = m_FileSystem.Open(MakeFile("a.cfg", "12;").c_str(), FSO_READ | FSO_BINARY);
	char buffer[8] = {};
	FSReadRequest request = MakeRequest(iHandle, buffer, 8);

	CaptureStdout();
	ASSERT_EQ(m_FileSystem.ReadAsync(&request), FSR_OK);
	ASSERT_TRUE(ProcessUntilFinished());
	// Eight bytes are asked of a three-byte file; the completion still runs and reports the 3 that
	// arrived.
	EXPECT_EQ(GetCapturedStdout(), "Failed to read 8 bytes\nActual bytes read 3\n");
	EXPECT_EQ(m_eResult, FSR_READ_INCOMPLETE);
	EXPECT_EQ(request.m_uiElementsRead, 3u);
}

TEST_F(ReadAsyncTest, InvalidHandleFailsAtOnceWithoutAMessage)
{
	char buffer[4];
	FSReadRequest request = MakeRequest(77, buffer, 4);
	CaptureStdout();
	EXPECT_EQ(m_FileSystem.ReadAsync(&request), FSR_INVALID_HANDLE);
	EXPECT_EQ(GetCapturedStdout(), "");
	// A job queued by mistake would have time to finish here and be caught by the count below.
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	m_JobManager.ProcessFinishedJobs();
	EXPECT_EQ(m_iFinished, 0);
}

TEST_F(ReadAsyncTest, AfterTheJobSystemStoppedTheReadIsRefused)
{
	const int iHandle = m_FileSystem.Open(MakeFile("a.txt", "abc").c_str(), FSO_READ);
	// The handle is opened first, so the refusal comes from the stopped jobs and not from a bad
	// handle.
	m_JobManager.Stop();

	char buffer[3];
	FSReadRequest request = MakeRequest(iHandle, buffer, 3);
	CaptureStdout();
	EXPECT_NE(m_FileSystem.ReadAsync(&request), FSR_OK);
	EXPECT_EQ(GetCapturedStdout(), "Failed to queue read, no file job group for handle: " + std::to_string(iHandle) + "\n");
	m_JobManager.ProcessFinishedJobs();
	EXPECT_EQ(m_iFinished, 0);
}
