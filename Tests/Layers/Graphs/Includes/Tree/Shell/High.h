/*
 * Declares the upper library's function, which Core's Up and UpRelative call from below.
 */
#pragma once
int High();
