#pragma once

// "vdt status": lists every device the library knows. Returns the exit status.
int vdt_main(int argc, char** argv);
