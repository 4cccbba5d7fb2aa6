#pragma once
// Reads a binary UI package: the body after the header, into the package
// and the pools, then binds the links it read.
#include "ui/Factory.h"
#include "ui/PackageReaders.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarsk {

class Area;
class AreaLink;
class BinaryInputStream;
class Element;
class FileAccess;
class InteractiveElement;
class KeyFrame;
class ColourElement;
class Action;
class Material;
class Font;

class BinaryReader : public BinaryPackageReader {
public:
	BinaryReader(Package* package, std::string folder, PackageList* packages);
	~BinaryReader() override;

	bool Open(const std::string& fileName) override;
	void Close() override;
	void VisitPackage(Package* package) override;
	// Empty after a good read; a refused body leaves the package empty.
	const std::string& GetErrorText() const override { return error_; }
	uint32_t GetUnresolvedCount() const { return unresolved_; }

	// Reads from a stream the caller owns (the header already checked).
	void ReadFrom(BinaryInputStream& stream) { stream_ = &stream; }

private:
	bool Fail(const char* message);
	bool Str8(std::string& out);
	bool Str16(std::u16string& out);
	bool Bool(bool& out, bool onlyOne);
	// Children, key frames, handlers and an event's actions: a negative count is none.
	bool SignedCount(uint32_t& out, uint64_t minimumBytesEach);
	bool ReadBody(Package& package);
	bool ReadMaterial(Package& package);
	bool ReadArea(Package& package);
	bool ReadChild(Area& area);
	bool ReadNode(Element& element, int type);
	bool ReadKeyFrame(Element& element, int type, KeyFrame*& out);
	bool ReadKeyState(ColourElement* state, int type);
	bool ReadInstanceData(Element& element, int type);
	bool ReadControl(InteractiveElement* control);
	bool ReadAction(Action*& out);
	bool ReadLink(AreaLink& link);
	bool ReadOptionalLink(AreaLink& link);
	bool ReadMaterialLink(Material*& out);
	Package* PackageNamed(const std::string& name) const;
	void ResolveLinks();
	// Links read into stand-ins are not the package's to resolve.
	void ForgetLinksIn(const void* object, std::size_t size);
	void SetPools(bool active);

	Package* package_;
	std::string folder_;
	PackageList* packages_;
	std::unique_ptr<FileAccess> file_;
	BinaryInputStream* stream_ = nullptr;
	bool ownsStream_ = false;
	std::string error_;
	uint32_t unresolved_ = 0;
	std::vector<AreaLink*> links_;
};

class DefaultReaderFactory : public ReaderFactory {
public:
	XmlPackageReader* CreateXmlReader(Package* package, const std::string& folder, PackageList* packages) override;
	BinaryPackageReader* CreateBinaryReader(Package* package, const std::string& folder, PackageList* packages) override;
};

} // namespace tarsk
