/*
 * Stores the arguments first, since RunTenvo reads them and never returns.
 */
#include "dos/dos_services.h"
#include "run/run_driver.h"

int main(int argc, char** argv) {
  tenvo::SetArguments(argc, argv);
  tenvo::RunTenvo();
}
