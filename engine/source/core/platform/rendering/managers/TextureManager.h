#pragma once
// Turns image files into GPU textures with a shader-resource view in the "Texture SRV" heap; each texture
// gets a slot that sprites carry to the GPU. Also decodes image files for CPU use. Uploads are synchronous
// (one submit and one CPU wait per texture). Main thread only.
#include <cstdint>
#include <map>
#include <string>

class DXDescriptorHeap;
class DXView;
class CommandEngine;
class TextureReference;
class Logger;
namespace d3d12 { class Device; }

// Decoded image: 8-bit RGBA rows without padding; null pixels when the file could not be read or decoded.
// The caller owns it and frees the pixels with FreePixels.
struct TextureData {
	uint8_t* m_pPixels = nullptr;
	uint32_t m_uiWidth = 0;
	uint32_t m_uiHeight = 0;
	static void FreePixels( uint8_t* pPixels );
};

class TextureManager {
public:
	// pLogger may be null (messages then go to stderr).
	TextureManager( d3d12::Device* pDevice, uint32_t uiHeapSize, Logger* pLogger );
	virtual ~TextureManager();
	TextureManager( const TextureManager& ) = delete;
	TextureManager& operator=( const TextureManager& ) = delete;

	// Uploads width x height RGBA pixels on the engine and returns the texture's slot (>= capacity: no slot
	// was free). An engine that was recording is left recording.
	virtual uint32_t CreateTexture( CommandEngine* pEngine, const std::string& sName, const uint8_t* pPixels, uint32_t uiWidth, uint32_t uiHeight );
	// Loads the reference's file and uploads it; false when it cannot be read, decoded or placed.
	virtual bool LoadTexture( CommandEngine* pEngine, TextureReference* pTexture );
	// Gives a loaded texture's slot back and deletes its view.
	virtual void Release( TextureReference* pTexture );

	// Decodes the file; on failure logs why (a missing or unreadable file, or one that does not decode).
	TextureData* LoadFile( const std::string& sPath ) const;
	// The decoding of LoadFile without a manager (any thread): on failure sError says why and the pixels are null.
	static TextureData* DecodeFile( const std::string& sPath, std::string& sError );

	DXDescriptorHeap* GetHeap() const { return m_pHeap; }
	DXView* GetTexture( uint32_t uiSlot ) const;

private:
	void LogError( const std::string& sMessage ) const;

	d3d12::Device* m_pDevice;
	Logger* m_pLogger;
	std::map<uint32_t, DXView*> m_Textures;
	bool m_bOwnsHeap = true;
	DXDescriptorHeap* m_pHeap = nullptr;
};
