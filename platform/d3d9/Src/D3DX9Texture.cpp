/*
 * Turns an encoded picture, from memory or from a file, into a managed single-level A8R8G8B8
 * texture. The file version converts the path, reads all bytes and passes them to the memory
 * version, which decodes, creates, locks and fills the texture. The out-pointer is nulled early
 * and set again only after the pixels are in place.
 */
#include "platform/d3d9/D3DX9.h"

#include "platform/d3d9/PictureFile.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace d3d9
{
	namespace
	{
		// UTF-16 to UTF-8, with backslashes turned into the host separator.
		std::string HostPath(const char16_t* Path)
		{
			std::string Out;
			for (const char16_t* C = Path; *C; ++C)
			{
				uint32_t Code = *C;
				// A surrogate pair joins into one code point: D83D DE00 gives 0x10000 + 0xF400 +
				// 0x200 = 0x1F600. Looking at C[1] stays within the string, as the terminator
				// follows at the latest.
				if (Code >= 0xD800 && Code <= 0xDBFF && C[1] >= 0xDC00 && C[1] <= 0xDFFF)
				{
					Code = 0x10000 + ((Code - 0xD800) << 10) + (uint32_t(C[1]) - 0xDC00);
					++C;
				}
				if (Code == '\\')
					Code = '/';
				if (Code < 0x80)
					Out += char(Code);
				else if (Code < 0x800)
				{
					Out += char(0xC0 | (Code >> 6));
					Out += char(0x80 | (Code & 0x3F));
				}
				else if (Code < 0x10000)
				{
					Out += char(0xE0 | (Code >> 12));
					Out += char(0x80 | ((Code >> 6) & 0x3F));
					Out += char(0x80 | (Code & 0x3F));
				}
				else
				{
					Out += char(0xF0 | (Code >> 18));
					Out += char(0x80 | ((Code >> 12) & 0x3F));
					Out += char(0x80 | ((Code >> 6) & 0x3F));
					Out += char(0x80 | (Code & 0x3F));
				}
			}
			return Out;
		}
	}

	HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* Device, const void* Data, size_t Size, IDirect3DTexture9** Texture)
	{
		if (!Device || !Data || !Texture)
			return D3DERR_INVALIDCALL;
		*Texture = nullptr;
		Picture Loaded;
		if (!ReadPicture(static_cast<const uint8_t*>(Data), Size, Loaded, nullptr))
			return D3DXERR_INVALIDDATA;
		IDirect3DTexture9* Made = nullptr;
		HRESULT Result = Device->CreateTexture(Loaded.Width, Loaded.Height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &Made, nullptr);
		if (Failed(Result))
			return Result;
		D3DLOCKED_RECT Locked;
		Result = Made->LockRect(0, &Locked, nullptr, 0);
		if (Failed(Result))
		{
			// The texture was never handed out, so it must be released here.
			Made->Release();
			return Result;
		}
		// Rows are copied one at a time because Pitch may be larger than Width * 4.
		for (uint32_t Y = 0; Y < Loaded.Height; ++Y)
			std::memcpy(static_cast<uint8_t*>(Locked.pBits) + size_t(Y) * Locked.Pitch, &Loaded.Pixels[size_t(Y) * Loaded.Width * 4], size_t(Loaded.Width) * 4);
		Made->UnlockRect(0);
		*Texture = Made;
		return D3D_OK;
	}

	HRESULT D3DXCreateTextureFromFileW(IDirect3DDevice9* Device, const char16_t* Path, IDirect3DTexture9** Texture)
	{
		if (!Device || !Path || !Texture)
			return D3DERR_INVALIDCALL;
		*Texture = nullptr;
		std::ifstream File(HostPath(Path), std::ios::binary);
		if (!File)
			return D3DERR_NOTFOUND;
		std::vector<uint8_t> Bytes((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
		return D3DXCreateTextureFromFileInMemory(Device, Bytes.data(), Bytes.size(), Texture);
	}
}
