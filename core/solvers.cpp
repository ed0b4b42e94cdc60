#include "solvers.h"

#include <string>

#include "errors.h"

namespace vannoque {

Method method_from_index(int index) {
    switch (index) {
        case 0:
            return Method::Duhamel;
        case 1:
            return Method::Nigam;
        default:
            fail(
                "The calculation method " + std::to_string(index) +
                " is unknown: 0 is the Duhamel integral, 1 the exact method of Nigam and Jennings");
    }
}

void run_solver(Method method, Workspace& ws, double K, double m, double dt, double damp, double gf,
                std::int32_t nstep, double& ALPHA, double& KDISP, RunControl* control) {
    switch (method) {
        case Method::Duhamel:
            return duhamel_calc(ws, K, m, dt, damp, gf, nstep, ALPHA, KDISP, control);
        case Method::Nigam:
            return classic_clac(ws, K, m, dt, damp, gf, nstep, ALPHA, KDISP, control);
    }
    method_from_index(static_cast<int>(method));  // refuses a value outside the enumeration
}

}  // namespace vannoque
