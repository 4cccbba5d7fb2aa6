// A scene file read through the engine's file manager as a kit byte source.
#pragma once

#include "core/Base/Archive.h"
#include "platform/physicskit/KitStream.h"

#include <memory>

class SceneFileSource : public KitStreamReader
{
public:
	// Opens the file; IsOk is false when it could not be opened.
	explicit SceneFileSource(const TCHAR* FileName);
	~SceneFileSource() override;
	size_t Read(void* Data, size_t Size) override;
	bool IsOk() const override;

private:
	std::unique_ptr<FArchive> Reader;
};
