#pragma once
// Placeholder until the entity-component world lands: a complete type, so World* can be reflected.
class World
{
public:
	virtual ~World() = default;
};
