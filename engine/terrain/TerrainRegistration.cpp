// Scene-file names of the destructible-terrain components.
#include "engine/scene/Registry.h"
#include "engine/terrain/DestructibleTerrain.h"

namespace Engine {

// Setting `points` alone leaves the ground of an awake block as it was; ResetShape is exposed by
// name beside it to apply them.
INKSTORY_COMPONENT(TerrainBlock, "TerrainBlock") {
    type.Field("points", &TerrainBlock::points).Operation("ResetShape", &TerrainBlock::ResetShape);
}

// Scene files use these strings as keys, so renaming one breaks the files that hold it. OnDug has
// no entry here; listeners attach in code.
INKSTORY_COMPONENT(DestructibleTerrain, "DestructibleTerrain") {
    type.Field("blocks", &DestructibleTerrain::blocks)
        .Field("digRadius", &DestructibleTerrain::digRadius)
        .Field("circleSegments", &DestructibleTerrain::circleSegments)
        .Field("digByTouch", &DestructibleTerrain::digByTouch)
        .Field("digSpacing", &DestructibleTerrain::digSpacing)
        .Field("feedbackInterval", &DestructibleTerrain::feedbackInterval)
        .Field("digMarker", &DestructibleTerrain::digMarker)
        .Field("OnDigActions", &DestructibleTerrain::OnDigActions);
}

}  // namespace Engine
