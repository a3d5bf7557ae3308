#pragma once
// ReferenceObject: a reference-counted resource loaded from a path.
//
// Contract:
// - Created with a count of 1, not loaded. AddRef adds one, Release removes one and deletes nothing.
// - A holder gives its reference back by broadcasting m_OnRelease with the resource; the cache that made the
//   resource listens and deletes it when the count reaches 0.
// - m_pFileSystem is set by the resource manager before Load.
#include "core/Delegate.h"

#include <string>

class FileSystem;

class ReferenceObject
{
public:
	explicit ReferenceObject(std::string sPath) : m_sPath(std::move(sPath)) {}
	virtual ~ReferenceObject() = default;

	ReferenceObject(const ReferenceObject&) = delete;
	ReferenceObject& operator=(const ReferenceObject&) = delete;

	virtual void AddRef() { ++m_iRefCount; }
	virtual bool Load(const std::string& sPath) = 0;
	virtual void Unload() = 0;
	virtual void Release() { --m_iRefCount; }

	// Gives one reference back to the resource's cache (the holder must not use it afterwards).
	void GiveBack() { m_OnRelease.Broadcast(this); }

	Delegate<void(ReferenceObject*)> m_OnRelease;
	bool m_bLoaded = false;
	FileSystem* m_pFileSystem = nullptr;
	std::string m_sPath;
	int m_iRefCount = 1;
};
