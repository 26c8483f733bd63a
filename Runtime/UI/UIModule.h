// The UI module's registration: its classes in the engine's global class
// list and its entry in the table of statically linked modules.
#pragma once

// The canvas, its renderer, the canvas group and the rect transform.
void RegisterUIClasses();
// The module's natives are in the engine-wide list: nothing to add.
void RegisterUIICallModule();
void RegisterModule_UI();
