#pragma once
// The engine's package readers: the library's XML and binary readers, which
// first bind the package to its engine package so that the textures imported
// for it have an outer in the engine.
#include "ui/BinaryReader.h"
#include "ui/Factory.h"
#include "ui/XmlReader.h"

namespace tarsk {

class XmlReaderVortan : public XmlReader {
public:
	using XmlReader::XmlReader;
	void VisitPackage(Package* package) override;
};

class BinaryReaderVortan : public BinaryReader {
public:
	using BinaryReader::BinaryReader;
	void VisitPackage(Package* package) override;
};

class ReaderFactoryVortan : public ReaderFactory {
public:
	TARSK_ALLOCATED
	XmlPackageReader* CreateXmlReader(Package* package, const std::string& folder, PackageList* packages) override;
	BinaryPackageReader* CreateBinaryReader(Package* package, const std::string& folder, PackageList* packages) override;
};

// Binds an engine-made package (nothing for another kind); the manager exists afterwards.
void BindToEnginePackage(Package* package);

} // namespace tarsk
