#pragma once
// Placeholder for the audio context: owned and deleted by the platform.
class AudioContext
{
public:
	virtual ~AudioContext() = default;
	virtual bool Initialize() { return true; }
};
