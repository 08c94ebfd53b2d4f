#include "app/run_driver.h"
#include "dos/dos_services.h"

int main(int argc, char** argv) {
  tenvo::SetArguments(argc, argv);
  tenvo::RunTenvo();
}
