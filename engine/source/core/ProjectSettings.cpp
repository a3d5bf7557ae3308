/*
 * Changes the project settings through setters that mark the object as changed (m_bDirty) even for
 * an equal value, and registers those setters with RTTR, so a write through reflection sets the
 * mark as well.
 */
#include "core/ProjectSettings.h"

#include "core/reflection/ReflectionKeys.h"

#include <rttr/registration>

void ProjectSettings::ResetToDefaults()
{
	// Written straight to the field, so m_bDirty stays as it was.
	m_sContentFolderPath = "Content";
}

void ProjectSettings::SetDefaultMap(std::string sDefaultMap)
{
	m_sDefaultMap = std::move(sDefaultMap);
	m_bDirty = true;
}

void ProjectSettings::SetContentFolderPath(std::string sContentFolderPath)
{
	m_sContentFolderPath = std::move(sContentFolderPath);
	m_bDirty = true;
}

RTTR_REGISTRATION
{
	using namespace rttr;
	registration::class_<ProjectSettings>("ProjectSettings")
		.constructor<>()(policy::ctor::as_object)
		.constructor<>()(policy::ctor::as_std_shared_ptr)
		.property("DefaultMap", &ProjectSettings::GetDefaultMap, &ProjectSettings::SetDefaultMap)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC))
		.property("ContentFolderPath", &ProjectSettings::GetContentFolderPath, &ProjectSettings::SetContentFolderPath)(
			metadata(MakeAccessModifierKey(), RAM_PUBLIC));
}
