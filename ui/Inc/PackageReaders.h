#pragma once
// What the package manager asks of the two package readers.
#include "ui/Visitor.h"

#include <list>
#include <string>

namespace tarsk {

class Package;
using PackageList = std::list<Package*>;

class BinaryPackageReader : public Visitor {
public:
	// Opens folder + name and checks the header; false leaves nothing open.
	virtual bool Open(const std::string& fileName) = 0;
	virtual void Close() = 0;
	// Empty after a good read; a body the reader refused is not kept.
	virtual const std::string& GetErrorText() const
	{
		static const std::string none;
		return none;
	}
};

class XmlPackageReader : public Visitor {
public:
	virtual bool LoadDocument(const std::string& fileName) = 0;
	// Empty after a good read.
	virtual const std::string& GetErrorText() const = 0;
};

} // namespace tarsk
