// One row of a ladder query's answer: each column's value by column name.
#pragma once

#include "online/ExtAlloc.h"

class CLadderEntry : public clExtalloc_Override_Baseclass
{
public:
	ExtAlloc::map<ExtAlloc::string, ExtAlloc::string> Values;
};
