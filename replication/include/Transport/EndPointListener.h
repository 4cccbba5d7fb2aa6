// What an end point reports to the layer above it.
#pragma once

#include "replication/Core/Types.h"

namespace Replication {

class Buffer;
class EndPoint;

class EndPointListener {
public:
    virtual ~EndPointListener() = default;
    // A whole message; the listener adds its own reference to keep it.
    virtual void DataReceived(EndPoint* endPoint, Buffer* message) = 0;
    virtual void EndPointFaulted(EndPoint* endPoint, uint8 reason) = 0;
    virtual void EndPointNotice(EndPoint* endPoint) { (void)endPoint; }
    virtual void EndPointDisconnected(EndPoint* endPoint) = 0;
};

}  // namespace Replication
