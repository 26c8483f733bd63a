// The fonts library's class.
#pragma once

void RegisterFontClasses();
