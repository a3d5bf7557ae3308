#pragma once
// ImContext: the debug overlay's renderer back end. NewFrame makes the device objects it lacks (font atlas
// included); RenderDrawData records one ended overlay frame; Shutdown releases the device objects.
struct ImDrawData;

class ImContext
{
public:
	virtual ~ImContext() = default;
	virtual void NewFrame() = 0;
	virtual void RenderDrawData(ImDrawData* pDrawData) = 0;
	virtual void Shutdown() = 0;
};
