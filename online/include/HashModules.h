// The hash modules: SHA-1 (algorithm id 1) and MD5 (algorithm id 0) behind the
// HashAlgorithm interface, with the finalised-flag rules of the modules.
#pragma once

#include "online/CryptoInterfaces.h"
#include "online/MD5.h"
#include "online/SecureHashAlgorithm1.h"

template <class TCore, uint32_t TId>
class clHashModuleBase : public HashAlgorithm
{
public:
	enum : uint32_t { AlgorithmId = TId, Size = TCore::DigestSize };

	clHashModuleBase() = default;
	// Hashes a whole buffer or an open file at once; the module is finalised.
	clHashModuleBase(const void* Data, uint32_t Length) : clHashModuleBase()
	{
		Update(Data, Length);
		Final();
	}
	explicit clHashModuleBase(FILE* File) : clHashModuleBase()
	{
		UpdateFromFile(File);
		Final();
	}
	clHashModuleBase(const clHashModuleBase&) = delete;
	clHashModuleBase& operator=(const clHashModuleBase&) = delete;

	void Reset() override
	{
		Core.Reset();
		for (uint8_t& B : Digest)
			B = 0;
		Finalised = false;
	}

	bool UpdateFromFile(FILE* File) override
	{
		if (!File)
			return false;
		uint8_t Piece[1024];
		size_t Got;
		while ((Got = std::fread(Piece, 1, sizeof(Piece), File)) > 0)
			Core.Update(Piece, Got);
		return true;
	}

	bool Update(const void* Data, uint32_t Length) override
	{
		if (Finalised || (!Data && Length))
			return false;
		Core.Update(Data, Length);
		return true;
	}

	bool Final() override
	{
		if (Finalised)
			return false;
		Core.Final(Digest);
		Finalised = true;
		return true;
	}

	bool GetDigest(uint8_t* Out) const override
	{
		if (!Finalised || !Out)
			return false;
		for (uint32_t I = 0; I < Size; ++I)
			Out[I] = Digest[I];
		return true;
	}

	bool GetDigestHex(char* Out) const override
	{
		static const char Hex[] = "0123456789abcdef";
		if (!Finalised || !Out)
			return false;
		for (uint32_t I = 0; I < Size; ++I)
		{
			Out[2 * I] = Hex[Digest[I] >> 4];
			Out[2 * I + 1] = Hex[Digest[I] & 15];
		}
		Out[2 * Size] = 0;
		return true;
	}

	uint32_t GetDigestSize() const override { return Size; }
	uint32_t GetHexDigestSize() const override { return 2 * Size + 1; }
	bool IsFinalised() const { return Finalised; }

private:
	bool Finalised = false;
	uint8_t Digest[TCore::DigestSize] = {};
	// Held in place: a digest costs no allocation beyond the module itself.
	TCore Core;
};

class HashModule_SHA1 : public clHashModuleBase<SecureHashAlgorithm1, 1>
{
public:
	using clHashModuleBase::clHashModuleBase;
};

class HashModule_MD5 : public clHashModuleBase<MD5, 0>
{
public:
	using clHashModuleBase::clHashModuleBase;
};
