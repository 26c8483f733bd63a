// The terrain area's classes.
#pragma once

void RegisterTerrainClasses();
