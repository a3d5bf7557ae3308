#pragma once
// Logger: the engine's log, kept in memory, with warnings and errors echoed to standard error and every entry
// written to an optional log file.
//
// Contract:
// - Log appends one entry, stamped with the local time of day, indexes it under its category and announces it:
//   m_OnCategoryAdded first when the category is new (exact, case-sensitive names), then m_OnMessageLogged.
// - An entry's index is its position in the log; entries are never removed, so indices never change.
// - The time of day comes from the application's frame timer (read at most once per frame); before that timer
//   exists or after it is gone (no application, settings logged before the platform starts) the system clock
//   is read instead.
// - Thread-safe: Log may be called from any thread; one lock serialises it, listeners included. Listeners run
//   with the lock held and must not log (asserted).
// - Warnings and errors go to standard error as whole lines ("[hh:mm:ss] ERROR Category: message"), each
//   with one write, so lines of several threads never interleave. SetEchoToStandardError(false) stops that.
// - OpenLogFile starts a log file: an earlier file of that name is kept as "<path>.1" (replacing an older
//   one), and once the file passes its size bound it is rotated the same way, so the two never hold more
//   than twice the bound. The file is created without following a symbolic link; a failure to open or write
//   it is told once on standard error, and the log goes on in memory.
// - Readers that may race with logging threads take TakeSnapshot(), or hold Lock() while they read m_Messages
//   and m_CategoryIndices or subscribe to the events. Whoever replaces the frame timer does so under Lock().
#include "core/Delegate.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class Application;

enum E_LogLevel : int
{
	LL_INFO = 0,
	LL_WARNING = 1,
	LL_ERROR = 2,
};

struct LogMessage
{
	uint8_t m_uHour = 0;
	uint8_t m_uMinute = 0;
	uint8_t m_uSecond = 0;
	int32_t m_iLevel = 0;
	std::string m_sCategory;
	std::string m_sMessage;
};

// A consistent copy of the whole log, taken under the lock.
struct LogSnapshot
{
	std::vector<LogMessage> m_Messages;
	std::unordered_map<std::string, std::vector<int>> m_CategoryIndices;
};

class Logger
{
public:
	Logger() = default;
	~Logger();

	Logger(const Logger&) = delete;
	Logger& operator=(const Logger&) = delete;

	void Log(int iLevel, const std::string& sCategory, const std::string& sMessage);
	void AddCategory(const std::string& sCategory);

	static constexpr size_t s_uiDefaultLogFileBytes = size_t(4) << 20;
	// False when the file cannot be made (the reason is on standard error).
	bool OpenLogFile(const std::string& sPath, size_t uiMaxBytes = s_uiDefaultLogFileBytes);
	void CloseLogFile();
	void SetEchoToStandardError(bool bEcho) { m_bEchoToStandardError.store(bEcho); }
	// One entry as the log file and standard error show it, with its line end.
	static std::string FormatLine(const LogMessage& message);

	// Holds the log's lock for as long as the returned guard lives.
	[[nodiscard]] std::unique_lock<std::mutex> Lock() const { return std::unique_lock<std::mutex>(m_Mutex); }
	LogSnapshot TakeSnapshot() const;
	size_t GetMessageCount() const;

	Delegate<void(LogMessage&, int)> m_OnMessageLogged;
	Delegate<void(std::string)> m_OnCategoryAdded;
	Application* m_pApplication = nullptr;
	std::vector<LogMessage*> m_Messages;
	std::unordered_map<std::string, std::vector<int>> m_CategoryIndices;

private:
	void AddCategoryLocked(const std::string& sCategory);
	void StampTimeOfDay(LogMessage& message);
	void WriteOut(const LogMessage& message);
	bool OpenLogFileLocked();
	void RotateLogFileLocked();

	mutable std::mutex m_Mutex;
	std::atomic<std::thread::id> m_LoggingThread{};
	std::atomic<bool> m_bEchoToStandardError{true};
	std::string m_sLogFilePath;
	size_t m_uiMaxLogFileBytes = s_uiDefaultLogFileBytes;
	size_t m_uiLogFileBytes = 0;
	int m_iLogFile = -1;
};
