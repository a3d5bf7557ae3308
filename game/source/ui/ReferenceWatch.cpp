#include "ui/ReferenceWatch.h"

#include <algorithm>

ReferenceWatch::~ReferenceWatch()
{
	for (Target& target : m_Targets)
		target.m_Unsubscribe();
}

bool ReferenceWatch::IsWatched(const void* pObject) const
{
	return pObject && std::any_of(m_Targets.begin(), m_Targets.end(),
						  [pObject](const Target& target) { return target.m_pObject == pObject; });
}

void ReferenceWatch::Forget(const void* pObject)
{
	const auto it = std::find_if(m_Targets.begin(), m_Targets.end(),
		[pObject](const Target& target) { return target.m_pObject == pObject; });
	if (it == m_Targets.end())
		return;
	// Move the target out first: a cleared slot may belong to code that watches again.
	Target gone = std::move(*it);
	m_Targets.erase(it);
	for (const Slot& slot : gone.m_Slots)
		slot.m_Clear();
}
