// A file of the lower library.
#pragma once
int Low();
