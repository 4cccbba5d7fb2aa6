// A game object's member as text, for diagnostics: single values only
// (bytes, bools and integers as "%d", floats as "%f", texts as they are);
// queues, arrays, lists, vectors and unknown names are not traced. A
// per-step value traces the value its last executed step made current.
#pragma once

#include <string>

namespace Replication {
class ReplicatedObject;
}

namespace GameNet {

bool TraceMember(const Replication::ReplicatedObject& object, const char* dataSet, const char* member, std::string& out);

}  // namespace GameNet
