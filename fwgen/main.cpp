/*
 * Runs fwgen_main with a ProgramImages object and returns its exit status.
 */
#include "fwgen/front/fwgen_run.h"
#include "fwgen/front/program_images.h"

int main(int argc, char** argv) {
    ProgramImages images;
    return fwgen_main(argc, argv, images);
}
