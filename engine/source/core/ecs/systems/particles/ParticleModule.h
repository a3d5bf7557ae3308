#pragma once
// ParticleModule: changes the live particles of one particle system every physics step, in the system's
// module order. Owned by its ParticleSystem. Main thread only.
class ParticleSystem;
struct ParticleData;

class ParticleModule
{
public:
	explicit ParticleModule(ParticleSystem* pSystem) : m_pSystem(pSystem) {}
	virtual ~ParticleModule() = default;
	ParticleModule(const ParticleModule&) = delete;
	ParticleModule& operator=(const ParticleModule&) = delete;

	virtual void Update(float fDeltaTime, ParticleData& data) = 0;

	ParticleSystem* m_pSystem = nullptr;
};
