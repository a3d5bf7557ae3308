#include "core/platform/rendering/EGLRenderContext.h"

#include "core/platform/rendering/managers/TextureManager.h"
#include "core/resources/TextureReference.h"

#include <memory>

bool EGLRenderContext::LoadTexture( TextureReference* pTexture ) {
	if ( !pTexture ) return false;
	// The failure's reason is not logged here: the resource manager logs the texture's load failure.
	std::string sError;
	const std::unique_ptr<TextureData> pData( TextureManager::DecodeFile( pTexture->m_sPath, sError ) );
	if ( !pData->m_pPixels ) return false;
	pTexture->m_uiWidth = pData->m_uiWidth;
	pTexture->m_uiHeight = pData->m_uiHeight;
	TextureData::FreePixels( pData->m_pPixels );
	return true;
}
