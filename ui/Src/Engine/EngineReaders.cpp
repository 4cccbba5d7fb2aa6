/*
 * Creates XML and binary package readers that bind a package to its engine package before the base
 * reader visits it, so that the engine package is there when materials load their textures.
 */
#include "ui/Engine/EngineReaders.h"

#include "ui/Engine/PackageManagerVortan.h"
#include "ui/Engine/PackageVortan.h"

namespace tarsk {

void BindToEnginePackage(Package* package)
{
	// Called for its side effect: it creates the manager if none exists yet.
	GetPackageManagerVortan();
	if (auto* engine = dynamic_cast<PackageVortan*>(package))
		engine->BindEnginePackage();
}

void XmlReaderVortan::VisitPackage(Package* package)
{
	BindToEnginePackage(package);
	XmlReader::VisitPackage(package);
}

void BinaryReaderVortan::VisitPackage(Package* package)
{
	BindToEnginePackage(package);
	BinaryReader::VisitPackage(package);
}

XmlPackageReader* ReaderFactoryVortan::CreateXmlReader(Package* package, const std::string& folder, PackageList* packages)
{
	return new XmlReaderVortan(package, folder, packages);
}

BinaryPackageReader* ReaderFactoryVortan::CreateBinaryReader(Package* package, const std::string& folder, PackageList* packages)
{
	return new BinaryReaderVortan(package, folder, packages);
}

} // namespace tarsk
