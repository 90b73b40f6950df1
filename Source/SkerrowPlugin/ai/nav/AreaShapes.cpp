// The editor shapes of areas, cover nodes, traffic nodes, the road tool and wire nodes.
#include "ai/nav/cAiCircleArea.h"
#include "ai/nav/cAiCoverPin.h"
#include "ai/nav/cAiCrossArea.h"
#include "ai/nav/cAiPathAreaNode.h"
#include "ai/nav/cAiRectArea.h"
#include "ai/nav/cCircleRingArea.h"
#include "ai/nav/cCoverHelper.h"
#include "ai/nav/cQuadRingArea.h"
#include "ai/nav/cSplinePathArea.h"
#include "ai/nav/cTrafficNode.h"
#include "entities/EditorShape.h"
#include "entities/cPathTool.h"
#include "render/cWireNode.h"

// Each line pairs a shape name with the class it stands for, and no name or class appears twice.
// The names follow no single pattern (Cover_Pin but Editor_CoverHelper), so look a shape up by its
// class. A new line also needs its class's header above.
V_EDITOR_SHAPE(Area_Circle, cAiCircleArea)
V_EDITOR_SHAPE(Area_PathNode, cAiPathAreaNode)
V_EDITOR_SHAPE(Area_Rect, cAiRectArea)
V_EDITOR_SHAPE(Area_Cross, cAiCrossArea)
V_EDITOR_SHAPE(Area_CircleRing, cCircleRingArea)
V_EDITOR_SHAPE(Area_QuadRing, cQuadRingArea)
V_EDITOR_SHAPE(Area_SplinePath, cSplinePathArea)
V_EDITOR_SHAPE(Editor_CoverHelper, cCoverHelper)
V_EDITOR_SHAPE(Editor_RoadTool, cPathTool)
V_EDITOR_SHAPE(Cover_Pin, cAiCoverPin)
V_EDITOR_SHAPE(Traffic_Node, cTrafficNode)
V_EDITOR_SHAPE(Wire_Node, cWireNode)
