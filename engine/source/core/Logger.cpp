#include "core/Logger.h"

#include "core/Application.h"
#include "core/GameTimer.h"

#include <cassert>

Logger::~Logger()
{
	for (LogMessage* pMessage : m_Messages)
		delete pMessage;
	m_Messages.clear();
	m_CategoryIndices.clear();
}

void Logger::Log(int iLevel, const std::string& sCategory, const std::string& sMessage)
{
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

	AddCategoryLocked(sCategory);
	m_CategoryIndices[sCategory].push_back(iIndex);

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
