// Bone frames: an origin and the three axes of the bone as seen from its
// parent (or from the mesh). A point p of the bone lies at
// Origin + p.X * XAxis + p.Y * YAxis + p.Z * ZAxis in the parent.
#pragma once

#include "core/Math/Coords.h"
#include "core/Math/Quaternion.h"
#include "core/Math/Matrix.h"

// The frame of a rotation placed at Position.
FCoords appBoneLocalFrame(const FQuaternion& Rotation, const FVector& Position);
// Local carried into Parent's frame.
FCoords appComposeWithParent(const FCoords& Local, const FCoords& Parent);
// Frame expressed relative to Parent (the inverse of the composition for
// orthonormal parents).
FCoords appRelativeFrame(const FCoords& Frame, const FCoords& Parent);
// The inverse of an orthonormal frame: Parent's frame seen from the bone.
FCoords appInvertFrame(const FCoords& Frame);
// The unit quaternion of a frame's axes.
FQuaternion appFrameQuat(const FCoords& Frame);
// A point of the frame's space in its parent.
FVector appFramePoint(const FCoords& Frame, const FVector& P);
// A parent point in the frame's own space.
FVector appFrameLocalPoint(const FCoords& Frame, const FVector& P);
// The unit frame at the origin.
FCoords appUnitFrame();
// The frame of a rotator (yaw, then pitch, then roll) at Origin, and back.
FCoords appRotatorFrame(const FRotator& R, const FVector& Origin);
FRotator appFrameRotator(const FCoords& Frame);
// A parent point in the space of a frame whose axes may be scaled.
FVector appFrameLocalPointScaled(const FCoords& Frame, const FVector& P);
// Frame (of the parent's space) expressed in a frame whose axes may be scaled.
FCoords appRelativeFrameScaled(const FCoords& Frame, const FCoords& Parent);
// The frame as a row-vector matrix: the images of the axes, then the origin.
FMatrix appFrameMatrix(const FCoords& Frame);
