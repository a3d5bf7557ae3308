/*
 * Binds a settings object to a class file, fills it from there or from its defaults, and writes it
 * back. The serializer and path stored by Load steer the later calls: with either one unset,
 * loading and saving skip the file and only clear the dirty flag.
 */
#include "core/BaseSettings.h"

#include "core/Logger.h"
#include "core/serialization/JsonSerializer.h"

#include <rttr/registration>

void BaseSettings::Load(JsonSerializer* pSerializer, const std::string& sPath)
{
	m_pSerializer = pSerializer;
	m_sFilePath = sPath;
	LoadOrCreate();
}

void BaseSettings::LoadOrCreate()
{
	if (!m_sFilePath.empty() && m_pSerializer)
	{
		switch (m_pSerializer->LoadClassFile<BaseSettings>(this, m_sFilePath))
		{
		case E_ClassFileRead::CFR_OK:
			break;
		case E_ClassFileRead::CFR_MISSING:
		case E_ClassFileRead::CFR_INVALID_KEPT:
			// Resetting first means the new file holds the defaults, not values left in the
			// object.
			ResetToDefaults();
			m_pSerializer->WriteClassFile<BaseSettings>(this, m_sFilePath);
			break;
		case E_ClassFileRead::CFR_INVALID_UNSAVED:
			// The run goes on with the defaults in memory; the file stays as it is.
			ResetToDefaults();
			if (m_pSerializer->m_pLogger)
				m_pSerializer->m_pLogger->Log(LL_ERROR, "JsonSerializer",
					"Left the unreadable class file untouched; changes will not be saved: " + m_sFilePath);
			// Emptied only after the message above has used it; from here Save does nothing to the
			// file until Load binds a path again.
			m_sFilePath.clear();
			break;
		}
	}
	m_bDirty = false;
}

void BaseSettings::Save()
{
	if (!m_sFilePath.empty() && m_pSerializer)
		m_pSerializer->WriteClassFile<BaseSettings>(this, m_sFilePath);
	m_bDirty = false;
}

RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<BaseSettings>("BaseSettings")
		.constructor<>()(policy::ctor::as_object)
		.constructor<>()(policy::ctor::as_std_shared_ptr);
}
