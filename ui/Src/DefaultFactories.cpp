#include "ui/DefaultFactories.h"

#include "ui/ShapeInstances.h"

namespace tarsk {

Instance* DefaultInstanceFactory::CreateImage() { return new ImageInstance; }
Instance* DefaultInstanceFactory::CreateText() { return new TextInstance; }
Instance* DefaultInstanceFactory::CreateRectShape() { return new RectShapeInstance; }
Instance* DefaultInstanceFactory::CreatePlaceholder() { return new PlaceholderInstance; }

} // namespace tarsk
