/*
 * Appends each message to an in-memory list, then passes it on in a fixed order: the event for a
 * new category, standard error and the log file, the message event. The public calls that touch
 * the log or its file take m_Mutex themselves; StampTimeOfDay, WriteOut and the methods ending in
 * Locked rely on the caller holding it. m_iLogFile is -1 while no file is open, and a failed write
 * or reopen sets it back to -1, so logging goes on in memory.
 */
#include "core/Logger.h"

#include "core/Application.h"
#include "core/GameTimer.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char* LevelName(int iLevel)
{
	switch (iLevel)
	{
	case LL_INFO:
		return "INFO";
	case LL_WARNING:
		return "WARNING";
	case LL_ERROR:
		return "ERROR";
	default:
		return "LOG";
	}
}

// Writes all of sText to the descriptor; false when it could not.
bool WriteAll(int iFd, const std::string& sText)
{
	size_t uiDone = 0;
	while (uiDone < sText.size())
	{
		// A write may take only part of the text or be interrupted by a signal; continuing from
		// uiDone neither repeats nor skips a byte.
		const ssize_t iWritten = write(iFd, sText.data() + uiDone, sText.size() - uiDone);
		if (iWritten < 0 && errno == EINTR)
			continue;
		if (iWritten <= 0)
			return false;
		uiDone += size_t(iWritten);
	}
	return true;
}

void TellStandardError(const std::string& sText)
{
	WriteAll(STDERR_FILENO, sText + "\n");
}
} // namespace

Logger::~Logger()
{
	CloseLogFile();
	for (LogMessage* pMessage : m_Messages)
		delete pMessage;
	m_Messages.clear();
	m_CategoryIndices.clear();
}

void Logger::Log(int iLevel, const std::string& sCategory, const std::string& sMessage)
{
	// Tested before locking: m_Mutex is not recursive, so a listener that logs on this thread
	// would otherwise hang instead of failing the assert.
	assert(m_LoggingThread.load() != std::this_thread::get_id() && "a log listener must not log");
	std::lock_guard<std::mutex> lock(m_Mutex);
	m_LoggingThread.store(std::this_thread::get_id());

	LogMessage* pMessage = new LogMessage();
	m_Messages.push_back(pMessage);
	const int iIndex = static_cast<int>(m_Messages.size()) - 1;

	StampTimeOfDay(*pMessage);
	pMessage->m_iLevel = iLevel;
	pMessage->m_sCategory = sCategory;
	pMessage->m_sMessage = sMessage;

	// Must come before the operator[] below, which would create the key itself and so keep
	// m_OnCategoryAdded from firing.
	AddCategoryLocked(sCategory);
	m_CategoryIndices[sCategory].push_back(iIndex);

	WriteOut(*pMessage);
	m_OnMessageLogged.Broadcast(*pMessage, iIndex);
	m_LoggingThread.store(std::thread::id());
}

void Logger::AddCategory(const std::string& sCategory)
{
	assert(m_LoggingThread.load() != std::this_thread::get_id() && "a log listener must not log");
	std::lock_guard<std::mutex> lock(m_Mutex);
	AddCategoryLocked(sCategory);
}

void Logger::AddCategoryLocked(const std::string& sCategory)
{
	if (m_CategoryIndices.find(sCategory) != m_CategoryIndices.end())
		return;
	m_CategoryIndices.emplace(sCategory, std::vector<int>());
	m_OnCategoryAdded.Broadcast(sCategory);
}

void Logger::StampTimeOfDay(LogMessage& message)
{
	// Platform::SetFrameTimer swaps this pointer under the same mutex, so it can't change between
	// the test and the read.
	GameTimer* pFrameTimer = m_pApplication ? m_pApplication->GetPlatform().m_pFrameTimer : nullptr;
	TimeOfDay timeOfDay;
	if (pFrameTimer)
		timeOfDay = *pFrameTimer->GetTimeOfDay();
	else
		ReadLocalTimeOfDay(&timeOfDay); // on failure the entry keeps 00:00:00
	message.m_uHour = timeOfDay.m_uHour;
	message.m_uMinute = timeOfDay.m_uMinute;
	message.m_uSecond = timeOfDay.m_uSecond;
}

LogSnapshot Logger::TakeSnapshot() const
{
	std::lock_guard<std::mutex> lock(m_Mutex);
	LogSnapshot snapshot;
	snapshot.m_Messages.reserve(m_Messages.size());
	for (const LogMessage* pMessage : m_Messages)
		snapshot.m_Messages.push_back(*pMessage);
	snapshot.m_CategoryIndices = m_CategoryIndices;
	return snapshot;
}

size_t Logger::GetMessageCount() const
{
	std::lock_guard<std::mutex> lock(m_Mutex);
	return m_Messages.size();
}

std::string Logger::FormatLine(const LogMessage& message)
{
	char szTime[16];
	std::snprintf(szTime, sizeof(szTime), "[%02u:%02u:%02u] ", unsigned(message.m_uHour), unsigned(message.m_uMinute),
		unsigned(message.m_uSecond));
	std::string sLine = szTime;
	sLine += LevelName(message.m_iLevel);
	sLine += ' ';
	sLine += message.m_sCategory;
	sLine += ": ";
	sLine += message.m_sMessage;
	// One entry, one line.
	for (char& c : sLine)
	{
		if (c == '\n' || c == '\r')
			c = ' ';
	}
	sLine += '\n';
	return sLine;
}

void Logger::WriteOut(const LogMessage& message)
{
	const bool bEcho = message.m_iLevel >= LL_WARNING && m_bEchoToStandardError.load();
	if (!bEcho && m_iLogFile < 0)
		return;
	const std::string sLine = FormatLine(message);
	if (bEcho)
		WriteAll(STDERR_FILENO, sLine);
	if (m_iLogFile < 0)
		return;
	// Rotates before the line that would pass the bound: with a bound of 100, 90 bytes written and
	// a 20-byte line, 110 > 100 starts a new file. An empty file is not rotated, so a line longer
	// than the bound is still written whole.
	if (m_uiLogFileBytes + sLine.size() > m_uiMaxLogFileBytes && m_uiLogFileBytes > 0)
		RotateLogFileLocked();
	// The descriptor is tested again because the rotation may have failed to reopen the file.
	if (m_iLogFile >= 0 && !WriteAll(m_iLogFile, sLine))
	{
		TellStandardError("Stopped writing the log file " + m_sLogFilePath + ": " + std::strerror(errno));
		close(m_iLogFile);
		m_iLogFile = -1;
		return;
	}
	m_uiLogFileBytes += sLine.size();
}

bool Logger::OpenLogFile(const std::string& sPath, size_t uiMaxBytes)
{
	std::lock_guard<std::mutex> lock(m_Mutex);
	if (m_iLogFile >= 0)
		close(m_iLogFile);
	m_iLogFile = -1;
	m_sLogFilePath = sPath;
	m_uiMaxLogFileBytes = uiMaxBytes > 0 ? uiMaxBytes : s_uiDefaultLogFileBytes;
	struct stat info;
	// The previous run's log is kept once; anything but a regular file of that name is left alone.
	if (lstat(sPath.c_str(), &info) == 0 && S_ISREG(info.st_mode))
		std::rename(sPath.c_str(), (sPath + ".1").c_str());
	return OpenLogFileLocked();
}

bool Logger::OpenLogFileLocked()
{
	m_uiLogFileBytes = 0;
	// O_NONBLOCK keeps the open from waiting on a FIFO without a reader, and O_NOFOLLOW refuses a
	// symbolic link; the fstat below turns away anything else that is not a regular file.
	m_iLogFile = open(m_sLogFilePath.c_str(),
		O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
	struct stat info;
	if (m_iLogFile >= 0 && (fstat(m_iLogFile, &info) != 0 || !S_ISREG(info.st_mode)))
	{
		close(m_iLogFile);
		m_iLogFile = -1;
		errno = EINVAL;
	}
	if (m_iLogFile < 0)
	{
		TellStandardError("Could not open the log file " + m_sLogFilePath + ": " + std::strerror(errno) +
						  "; the log is kept in memory only");
		return false;
	}
	// Non-blocking mode was needed only for the open; later writes may block as usual.
	fcntl(m_iLogFile, F_SETFL, fcntl(m_iLogFile, F_GETFL) & ~O_NONBLOCK);
	return true;
}

void Logger::RotateLogFileLocked()
{
	close(m_iLogFile);
	m_iLogFile = -1;
	// Replaces an older ".1" file. If the rename fails, O_TRUNC in the reopen still empties the
	// log, so it starts again from 0 bytes.
	std::rename(m_sLogFilePath.c_str(), (m_sLogFilePath + ".1").c_str());
	OpenLogFileLocked();
}

void Logger::CloseLogFile()
{
	std::lock_guard<std::mutex> lock(m_Mutex);
	if (m_iLogFile >= 0)
		close(m_iLogFile);
	m_iLogFile = -1;
}
