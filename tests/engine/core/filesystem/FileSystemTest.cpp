/*
 * Pins down what a caller of the file system can observe: handle numbers, result codes, the exact
 * text on standard output and what is left on disk. Most tests open a file in the scratch
 * directory, act on its handle and check the outcome with the fixture's helpers. Saves are
 * followed from the temporary file beside the target to its replacement at close, including failed
 * and refused ones.
 */
#include "FileSystemFixture.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Handles come from one process-wide counter; CTest runs every test in a fresh process, so this one sees it at 0.
TEST_F(FileSystemTest, HandlesCountFromOneAndAFailedOpenTakesNoNumber)
{
	const std::string sPath = MakeFile("a.txt", "abc");
	EXPECT_EQ(m_FileSystem.Open(sPath.c_str(), FSO_READ), 1);

	CaptureStdout();
	EXPECT_EQ(m_FileSystem.Open(PathOf("missing.txt").c_str(), FSO_READ), 0);
	EXPECT_EQ(GetCapturedStdout(),
		"Failed to open file with error: No such file or directory: " + PathOf("missing.txt") + "\n");

	// The failed open returned 0 and left the counter alone, so this handle is 2 and not 3.
	EXPECT_EQ(m_FileSystem.Open(sPath.c_str(), FSO_READ), 2);
	EXPECT_EQ(m_FileSystem.Open(sPath.c_str(), FSO_READ | FSO_BINARY), 3);
	EXPECT_EQ(m_FileSystem.Close(2), FSR_OK);
	EXPECT_EQ(m_FileSystem.Open(sPath.c_str(), FSO_READ), 4) << "a closed handle is never reused";
}

TEST_F(FileSystemTest, InitializeAndDeinitializePrintTheirLines)
{
	CaptureStdout();
	m_FileSystem.Initialize();
	m_FileSystem.Deinitialize();
	EXPECT_EQ(GetCapturedStdout(), "Windows file system Initialized\nWindows file system Deinitialized\n");
}

TEST_F(FileSystemTest, EveryOperationOnAnInvalidHandleFailsWithItsMessage)
{
	struct Case
	{
		std::function<int()> operation;
		int iExpected;
		const char* szOutput;
	};
	char buffer[4];
	int64_t iStatus = 0;
	// The match is exact: Close, Read and Write end their message with a newline, while GetSize,
	// Tell and Seek do not. Handle 0, which a failed Open returns, is refused like an unknown
	// number.
	const Case cases[] = {
		{[&] { return static_cast<int>(m_FileSystem.Close(99)); }, FSR_INVALID_HANDLE,
			"Failed to close file, invalid handle: 99\n"},
		{[&] { return static_cast<int>(m_FileSystem.Read(99, buffer, 1, 4, nullptr)); }, FSR_INVALID_HANDLE,
			"Failed to read file, invalid handle: 99\n"},
		{[&] { return static_cast<int>(m_FileSystem.Write(99, buffer, 1, 4)); }, FSR_INVALID_HANDLE,
			"Failed to write file, invalid handle: 99\n"},
		{[&] { return static_cast<int>(m_FileSystem.GetSize(99)); }, 0, "Failed to get file size, invalid handle: 99"},
		{[&] { return static_cast<int>(m_FileSystem.Tell(99)); }, 0,
			"Failed to get current indicator value, invalid handle: 99"},
		{[&] { return static_cast<int>(m_FileSystem.Seek(99, 0, 0, &iStatus)); }, FSR_INVALID_HANDLE,
			"Failed to seek file, invalid handle: 99"},
		{[&] { return static_cast<int>(m_FileSystem.Close(0)); }, FSR_INVALID_HANDLE,
			"Failed to close file, invalid handle: 0\n"},
	};
	for (const Case& testCase : cases)
	{
		CaptureStdout();
		EXPECT_EQ(testCase.operation(), testCase.iExpected);
		EXPECT_EQ(GetCapturedStdout(), testCase.szOutput);
	}
}

TEST_F(FileSystemTest, ClosingTwiceReportsTheHandle)
{
	const int iHandle = m_FileSystem.Open(MakeFile("a.txt", "abc").c_str(), FSO_READ);
	ASSERT_NE(iHandle, 0);
	EXPECT_EQ(m_FileSystem.Close(iHandle), FSR_OK);

	CaptureStdout();
	EXPECT_EQ(m_FileSystem.Close(iHandle), FSR_INVALID_HANDLE);
	EXPECT_EQ(GetCapturedStdout(), "Failed to close file, invalid handle: " + std::to_string(iHandle) + "\n");
}

TEST_F(FileSystemTest, OpenModeFollowsTheFlags)
{
	// Read takes precedence over write, so asking for both gives "r". Append needs one of the two
	// as its base: with read it gives "a+", with write "a", and alone an empty mode, which Open
	// answers with "Invalid argument". Plus adds nothing to "w".
	const std::pair<int, const char*> cases[] = {
		{FSO_READ, "r"},
		{FSO_WRITE, "w"},
		{FSO_READ | FSO_BINARY, "rb"},
		{FSO_READ | FSO_APPEND, "a+"},
		{FSO_READ | FSO_APPEND | FSO_BINARY, "a+b"},
		{FSO_WRITE | FSO_APPEND, "a"},
		{FSO_READ | FSO_WRITE, "r"},
		{FSO_WRITE | FSO_PLUS, "w"},
		{FSO_APPEND, ""},
		{FSO_APPEND | FSO_BINARY, ""},
		{0, ""},
	};
	for (const auto& [iFlags, szMode] : cases)
		EXPECT_EQ(WINFileSystem::GetOpenMode(iFlags), szMode) << "flags " << iFlags;
}

TEST_F(FileSystemTest, OpenFailuresPrintTheSystemTextAndThePath)
{
	const std::string sPath = MakeFile("a.txt", "abc");
	const std::string sNoDir = PathOf("no/such/dir.txt");
	const std::string sFifo = PathOf("pipe");
	// Nothing has the other end of this pipe open, so a plain blocking open for reading would wait
	// forever and hang the test.
	ASSERT_EQ(mkfifo(sFifo.c_str(), 0644), 0);
	struct Case
	{
		std::string sPath;
		int iFlags;
		const char* szText;
	};
	const Case cases[] = {
		{sPath, FSO_APPEND, "Invalid argument"},
		{sPath, FSO_BINARY, "Invalid argument"},
		{sNoDir, FSO_WRITE, "No such file or directory"},
		{m_Directory, FSO_WRITE, "Is a directory"},
		{m_Directory, FSO_READ, "Is a directory"},
		{"", FSO_WRITE, "No such file or directory"},
		{"", FSO_READ, "No such file or directory"},
		// A FIFO is refused at once, never waited on, for reading, appending and saving alike.
		{sFifo, FSO_READ, "Not a regular file"},
		{sFifo, FSO_READ | FSO_APPEND, "Not a regular file"},
		{sFifo, FSO_WRITE, "Not a regular file"},
	};
	for (const Case& c : cases)
	{
		CaptureStdout();
		EXPECT_EQ(m_FileSystem.Open(c.sPath.c_str(), c.iFlags), 0) << c.sPath;
		EXPECT_EQ(GetCapturedStdout(),
			std::string("Failed to open file with error: ") + c.szText + ": " + c.sPath + "\n");
	}
	fs::remove(sFifo);
	EXPECT_EQ(EntryCount(), 1u) << "a failed open leaves no file behind";
}

TEST_F(FileSystemTest, ShortReadCountsTheElementsAndSaysSo)
{
	const int iHandle = m_FileSystem.Open(MakeFile("four.bin", "wxyz").c_str(), FSO_READ | FSO_BINARY);
	char buffer[10] = {};
	size_t uiRead = 99;

	CaptureStdout();
	EXPECT_EQ(m_FileSystem.Read(iHandle, buffer, 1, 10, &uiRead), FSR_READ_INCOMPLETE);
	EXPECT_EQ(GetCapturedStdout(), "Failed to read 10 bytes\nActual bytes read 4\n");
	EXPECT_EQ(uiRead, 4u);
	EXPECT_EQ(std::string(buffer, 4), "wxyz");

	// Whole elements only: two 3-byte elements wanted, one fits in the 4 bytes.
	m_FileSystem.Seek(iHandle, 0, 0, nullptr);
	CaptureStdout();
	EXPECT_EQ(m_FileSystem.Read(iHandle, buffer, 3, 2, &uiRead), FSR_READ_INCOMPLETE);
	// Both numbers in this message are element counts: 2 were asked for and 4 / 3 = 1 whole one
	// arrived.
	EXPECT_EQ(GetCapturedStdout(), "Failed to read 2 bytes\nActual bytes read 1\n");
	EXPECT_EQ(uiRead, 1u);

	// The short read ran to the end of the file, so the position must go back first; 2 elements of
	// 2 bytes then use exactly the 4 bytes, and a null count is accepted.
	m_FileSystem.Seek(iHandle, 0, 0, nullptr);
	CaptureStdout();
	EXPECT_EQ(m_FileSystem.Read(iHandle, buffer, 2, 2, nullptr), FSR_OK);
	EXPECT_EQ(GetCapturedStdout(), "");
}

TEST_F(FileSystemTest, GetSizeRewindsToTheStart)
{
	const int iHandle = m_FileSystem.Open(MakeFile("a.txt", "0123456789").c_str(), FSO_READ);
	char buffer[4];
	ASSERT_EQ(m_FileSystem.Read(iHandle, buffer, 1, 4, nullptr), FSR_OK);
	EXPECT_EQ(m_FileSystem.Tell(iHandle), 4);

	EXPECT_EQ(m_FileSystem.GetSize(iHandle), 10);
	EXPECT_EQ(m_FileSystem.Tell(iHandle), 0);
	// Without the rewind this would return "4567". A caller that asks for the size midway has to
	// note the position with Tell and seek back.
	ASSERT_EQ(m_FileSystem.Read(iHandle, buffer, 1, 4, nullptr), FSR_OK);
	EXPECT_EQ(std::string(buffer, 4), "0123");
}

TEST_F(FileSystemTest, SeekReportsOkAndPutsTheSeekStatusInTheOutParameter)
{
	const int iHandle = m_FileSystem.Open(MakeFile("a.txt", "0123456789").c_str(), FSO_READ);
	int64_t iStatus = 42;
	// The third argument picks the base: 0 is the start, 1 the current position, 2 the end. So 3 +
	// 2 gives 5, and one back from the end of 10 bytes gives 9.
	EXPECT_EQ(m_FileSystem.Seek(iHandle, 3, 0, &iStatus), FSR_OK);
	EXPECT_EQ(iStatus, 0);
	EXPECT_EQ(m_FileSystem.Seek(iHandle, 2, 1, &iStatus), FSR_OK);
	EXPECT_EQ(m_FileSystem.Tell(iHandle), 5);
	EXPECT_EQ(m_FileSystem.Seek(iHandle, -1, 2, &iStatus), FSR_OK);
	EXPECT_EQ(m_FileSystem.Tell(iHandle), 9);

	// The return code does not reveal a seek to before the start; a caller has to look at the
	// status, and the position stays at 9.
	EXPECT_EQ(m_FileSystem.Seek(iHandle, -100, 0, &iStatus), FSR_OK) << "a failing seek still returns ok";
	EXPECT_NE(iStatus, 0);
	EXPECT_EQ(m_FileSystem.Tell(iHandle), 9);
	EXPECT_EQ(m_FileSystem.Seek(iHandle, -100, 0, nullptr), FSR_OK);
}

TEST_F(FileSystemTest, SavingReplacesTheFileOnlyOnClose)
{
	const std::string sPath = MakeFile("Settings.tss", "old contents");
	// A mode that a newly created file would not normally get, so the check after the close shows
	// that the replacement takes over the old file's permissions.
	ASSERT_EQ(chmod(sPath.c_str(), 0640), 0);

	const int iHandle = m_FileSystem.Open(sPath.c_str(), FSO_WRITE);
	ASSERT_NE(iHandle, 0);
	const std::string sText = "{\n    \"Type\": \"Settings\"\n}";
	EXPECT_EQ(m_FileSystem.Write(iHandle, sText.data(), 1, sText.size()), FSR_OK);
	EXPECT_EQ(Contents(sPath), "old contents") << "the target is untouched until the save completes";
	EXPECT_EQ(EntryCount(), 2u) << "the data goes to a file beside the target";

	EXPECT_EQ(m_FileSystem.Close(iHandle), FSR_OK);
	EXPECT_EQ(Contents(sPath), sText);
	EXPECT_EQ(EntryCount(), 1u);
	struct stat fileStat;
	ASSERT_EQ(stat(sPath.c_str(), &fileStat), 0);
	EXPECT_EQ(fileStat.st_mode & 0777, 0640u);

	// A new file is created the same way.
	const int iNew = m_FileSystem.Open(PathOf("New.tsprefs").c_str(), FSO_WRITE | FSO_BINARY);
	EXPECT_EQ(m_FileSystem.Write(iNew, "xy", 1, 2), FSR_OK);
	EXPECT_EQ(m_FileSystem.Close(iNew), FSR_OK);
	EXPECT_EQ(Contents(PathOf("New.tsprefs")), "xy");
	EXPECT_EQ(EntryCount(), 2u);
}

TEST_F(FileSystemTest, AppendingWritesTheFileInPlace)
{
	const std::string sPath = MakeFile("log.txt", "one\n");
	const int iHandle = m_FileSystem.Open(sPath.c_str(), FSO_WRITE | FSO_APPEND);
	EXPECT_EQ(m_FileSystem.Write(iHandle, "two\n", 1, 4), FSR_OK);
	EXPECT_EQ(m_FileSystem.Close(iHandle), FSR_OK);
	EXPECT_EQ(Contents(sPath), "one\ntwo\n");
	EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(FileSystemTest, ShortWriteIsAFailureAndTheSaveIsDiscarded)
{
	const std::string sPath = MakeFile("PlayerPrefs.tsprefs", "good");

	// The file size limit makes the kernel accept only part of the data.
	std::signal(SIGXFSZ, SIG_IGN);
	// Ignoring the signal above keeps the process alive, because its default action ends it; the
	// write then fails with an error instead. Only the soft limit is lowered below, since a
	// process may raise that again up to the hard limit.
	rlimit oldLimit;
	getrlimit(RLIMIT_FSIZE, &oldLimit);
	rlimit smallLimit = oldLimit;
	smallLimit.rlim_cur = 1024;
	ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &smallLimit), 0);

	const int iHandle = m_FileSystem.Open(sPath.c_str(), FSO_WRITE);
	ASSERT_NE(iHandle, 0);
	const std::string sBig(64 * 1024, 'x');
	CaptureStdout();
	// Results and output are kept and checked after the limit is restored, because it applies to
	// the whole process and not just to this save.
	const FSResult eWrite = m_FileSystem.Write(iHandle, sBig.data(), 1, sBig.size());
	const std::string sWriteOutput = GetCapturedStdout();
	CaptureStdout();
	const FSResult eClose = m_FileSystem.Close(iHandle);
	const std::string sCloseOutput = GetCapturedStdout();
	setrlimit(RLIMIT_FSIZE, &oldLimit);

	EXPECT_EQ(eWrite, FSR_WRITE_INCOMPLETE);
	// rfind with position 0 tests for a prefix. The count that follows is left open, since it
	// depends on how much was accepted before the limit.
	EXPECT_EQ(sWriteOutput.rfind("Failed to write 65536 bytes\nActual bytes written ", 0), 0u) << sWriteOutput;
	// The write error carries over to the close, which drops the temporary file instead of putting
	// it in place of the target.
	EXPECT_EQ(eClose, FSR_WRITE_INCOMPLETE);
	EXPECT_EQ(sCloseOutput, "Failed to save file with error: File too large: " + sPath + "\n");
	EXPECT_EQ(Contents(sPath), "good") << "a failed save keeps the previous file";
	EXPECT_EQ(EntryCount(), 1u) << "and leaves no temporary file";
}

TEST_F(FileSystemTest, WritingToAReadStreamFails)
{
	const std::string sPath = MakeFile("a.txt", "abc");
	// Read and write together open for reading only.
	const int iHandle = m_FileSystem.Open(sPath.c_str(), FSO_READ | FSO_WRITE);
	CaptureStdout();
	EXPECT_EQ(m_FileSystem.Write(iHandle, "xyz", 1, 3), FSR_WRITE_INCOMPLETE);
	EXPECT_EQ(GetCapturedStdout(), "Failed to write 3 bytes\nActual bytes written 0\n");
	// The failed write does not make this close fail: no save is pending on a read stream.
	EXPECT_EQ(m_FileSystem.Close(iHandle), FSR_OK);
	EXPECT_EQ(Contents(sPath), "abc");
}

TEST_F(FileSystemTest, DeinitializeClosesEveryFileOnceAndForgetsTheHandles)
{
	const int iRead = m_FileSystem.Open(MakeFile("a.txt", "abc").c_str(), FSO_READ);
	// Stays open, so its data waits in a temporary file until Deinitialize completes the save.
	const int iWrite = m_FileSystem.Open(PathOf("b.txt").c_str(), FSO_WRITE);
	ASSERT_EQ(m_FileSystem.Write(iWrite, "saved", 1, 5), FSR_OK);

	CaptureStdout();
	m_FileSystem.Deinitialize();
	EXPECT_EQ(GetCapturedStdout(), "Windows file system Deinitialized\n");
	EXPECT_EQ(Contents(PathOf("b.txt")), "saved") << "a pending save completes";

	// The streams are closed; closing the handles again must not close them a second time.
	CaptureStdout();
	EXPECT_EQ(m_FileSystem.Close(iRead), FSR_INVALID_HANDLE);
	EXPECT_EQ(m_FileSystem.Close(iWrite), FSR_INVALID_HANDLE);
	EXPECT_EQ(GetCapturedStdout(), "Failed to close file, invalid handle: " + std::to_string(iRead) +
		"\nFailed to close file, invalid handle: " + std::to_string(iWrite) + "\n");
	EXPECT_EQ(EntryCount(), 2u);
}

// World loading opens, reads and closes files on a worker while the main thread uses the file system too.
TEST_F(FileSystemTest, HandlesStayUniqueAcrossThreads)
{
	const std::string sPath = MakeFile("world.wld", "0123456789");
	constexpr int kThreads = 8;
	constexpr int kOpens = 200;
	// Each thread fills only its own slot, and the outer vector is sized before the threads start,
	// so no lock is needed.
	std::vector<std::vector<int>> handles(kThreads);
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; ++t)
		threads.emplace_back([&, t] {
			for (int i = 0; i < kOpens; ++i)
			{
				const int iHandle = m_FileSystem.Open(sPath.c_str(), FSO_READ);
				char buffer[10];
				// The order matters: a failed open gives 0, for which GetSize returns 0 and the
				// rest is skipped; otherwise GetSize rewinds and the read starts at the first
				// byte.
				const bool bRead = m_FileSystem.GetSize(iHandle) == 10 &&
					m_FileSystem.Read(iHandle, buffer, 1, 10, nullptr) == FSR_OK && std::string(buffer, 10) == "0123456789";
				// A handle is recorded only if the whole round trip worked, so a failure in a
				// thread shows up as a short list after the join.
				if (bRead && m_FileSystem.Close(iHandle) == FSR_OK)
					handles[t].push_back(iHandle);
			}
		});
	for (std::thread& thread : threads)
		thread.join();

	std::set<int> unique;
	for (const std::vector<int>& list : handles)
	{
		EXPECT_EQ(list.size(), static_cast<size_t>(kOpens));
		unique.insert(list.begin(), list.end());
	}
	// The set drops duplicates, so 8 * 200 = 1600 distinct values mean that no handle was given
	// out twice. With 1 as the lowest and 1600 as the highest there are no gaps either, which
	// holds only if nothing opened a file earlier in this process.
	EXPECT_EQ(unique.size(), static_cast<size_t>(kThreads * kOpens));
	EXPECT_EQ(*unique.begin(), 1);
	EXPECT_EQ(*unique.rbegin(), kThreads * kOpens);
}

// The one whole-file reader: only a missing file is "missing"; everything that exists but cannot be read is
// unreadable, and nothing blocks (a FIFO with no writer).
TEST_F(FileSystemTest, WholeFileReaderTellsMissingFromUnreadable)
{
	MakeFile("ok.txt", "abc");
	MakeFile("big.txt", std::string(100, 'x'));
	ASSERT_EQ(mkfifo(PathOf("pipe").c_str(), 0644), 0);
	struct Case
	{
		std::string sName;
		E_FileRead eResult;
		int iError;
		std::string sData;
	};
	// big.txt has 100 bytes against the limit of 64 passed below. Going over the limit is not a
	// system error, so its code is 0, and none of the data is handed back.
	const Case cases[] = {
		{"ok.txt", E_FileRead::FR_OK, 0, "abc"},
		{"missing.txt", E_FileRead::FR_MISSING, ENOENT, ""},
		{"", E_FileRead::FR_UNREADABLE, EISDIR, ""}, // the folder itself
		{"pipe", E_FileRead::FR_UNREADABLE, EINVAL, ""},
		{"big.txt", E_FileRead::FR_TOO_LARGE, 0, ""},
	};
	for (const Case& c : cases)
	{
		// Both outputs start with stale values: each case must overwrite them, even when nothing
		// was read.
		std::string sData = "left over";
		int iError = -1;
		CaptureStdout();
		EXPECT_EQ(m_FileSystem.ReadWholeFile(PathOf(c.sName), sData, 64, 0, &iError), c.eResult) << c.sName;
		GetCapturedStdout();
		EXPECT_EQ(iError, c.iError) << c.sName;
		EXPECT_EQ(sData, c.sData) << c.sName;
	}
	fs::remove(PathOf("pipe"));
}

TEST_F(FileSystemTest, AnAbsentOptionalFileIsNotReported)
{
	std::vector<uint8_t> data;
	CaptureStdout();
	// The flag silences the message only; the result is still FR_MISSING, as in the call without
	// it below.
	EXPECT_EQ(m_FileSystem.ReadWholeFile(PathOf("model.vox.cfg"), data, 64, FSO_OPTIONAL), E_FileRead::FR_MISSING);
	EXPECT_EQ(GetCapturedStdout(), "");
	CaptureStdout();
	EXPECT_EQ(m_FileSystem.ReadWholeFile(PathOf("model.vox"), data, 64), E_FileRead::FR_MISSING);
	EXPECT_EQ(GetCapturedStdout(),
		"Failed to open file with error: No such file or directory: " + PathOf("model.vox") + "\n");
}

// Links planted at the names the next saves would take are never followed: the save takes another name and the
// file outside the folder stays as it was.
TEST_F(FileSystemTest, SavesNeverFollowPlantedLinksAtTheirTemporaryNames)
{
	const std::string sTarget = MakeFile("Settings.tss", "old");
	const std::string sOutside = MakeFile("outside.txt", "precious");
	// A temporary name is the target's name, ".tmp.", the process id and a running number. Numbers
	// 1 to 50 are taken here, so the saves have to step past the links; the final count of 52 is
	// these plus the two files.
	for (int i = 1; i <= 50; ++i)
		fs::create_symlink(sOutside, sTarget + ".tmp." + std::to_string(getpid()) + "." + std::to_string(i));
	for (int i = 0; i < 3; ++i)
		ASSERT_TRUE(m_FileSystem.SaveWholeFile(sTarget, "new", 3));
	EXPECT_EQ(Contents(sTarget), "new");
	EXPECT_EQ(Contents(sOutside), "precious");
	EXPECT_EQ(EntryCount(), 52u) << "no temporary file of our own is left";
}

TEST_F(FileSystemTest, NoReplaceSaveKeepsAnExistingFile)
{
	const std::string sPath = MakeFile("Settings.tss.bad", "first");
	EXPECT_FALSE(m_FileSystem.SaveWholeFile(sPath, "second", 6, FSO_NO_REPLACE));
	// Read straight after the call, before other work can change it; EEXIST tells a refusal apart
	// from a save that failed for another reason.
	EXPECT_EQ(errno, EEXIST);
	EXPECT_EQ(Contents(sPath), "first");
	EXPECT_TRUE(m_FileSystem.SaveWholeFile(PathOf("Other.bad"), "second", 6, FSO_NO_REPLACE));
	EXPECT_EQ(Contents(PathOf("Other.bad")), "second");
	EXPECT_EQ(EntryCount(), 2u);
}

// Leftovers of a killed run are removed at start; a live process's temporary file and other names stay.
TEST_F(FileSystemTest, LeftoverTemporariesOfGoneProcessesAreRemoved)
{
	// A child that exits at once supplies a process id that was real but is no longer in use. It
	// has to be waited for, because until then it remains as a zombie and its id still exists.
	const pid_t iChild = fork();
	if (iChild == 0)
		_exit(0);
	ASSERT_GT(iChild, 0);
	waitpid(iChild, nullptr, 0);
	const std::string sGone = std::to_string(iChild);
	const std::string sLive = std::to_string(getpid());
	MakeFile("Settings.tss.tmp." + sGone + ".3", "partial");
	// The link points nowhere, so fs::exists would report false whether or not it was removed; the
	// check below uses is_symlink, which looks at the link itself.
	fs::create_symlink(PathOf("nowhere"), PathOf("PlayerPrefs.tsprefs.tmp." + sGone + ".1"));
	MakeFile("PlayerPrefs.tsprefs.tmp." + sLive + ".1", "mine");
	MakeFile("notes.tmp.txt", "keep");
	// The last part is not a number, so the name does not match the temporary pattern even though
	// the process is gone.
	MakeFile("Settings.tss.tmp." + sGone + ".x", "keep");
	EXPECT_EQ(WINFileSystem::RemoveLeftoverTemporaries(m_Directory.string()), 2);
	EXPECT_FALSE(fs::exists(PathOf("Settings.tss.tmp." + sGone + ".3")));
	EXPECT_FALSE(fs::is_symlink(PathOf("PlayerPrefs.tsprefs.tmp." + sGone + ".1")));
	EXPECT_EQ(EntryCount(), 3u);
}
