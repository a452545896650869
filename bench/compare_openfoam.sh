#!/bin/bash
# Runs the example channel (40 m x 4 m x 0.4 m, 0.8 m3/s in at the west end, Strickler 50 on
# the bed, frictionless side walls, rigid lid) with korvu-batch and with OpenFOAM's simpleFoam,
# one after the other, and prints the cells, the outer iterations, the seconds and the time
# ratio KORVU / OpenFOAM. Never part of CI: it installs Debian's openfoam package when missing.
#
# The OpenFOAM case has the same geometry and grid (one block, nx x ny x nz uniform cells),
# k-epsilon with rough wall functions on the bed (Ks = (26/50)^6 m, the sand roughness of
# Strickler 50; Cs = E / 30 = 9.793 / 30 so that the fully rough law is u / u* = ln(30 y / Ks) / kappa,
# the bed law of KORVU), slip side walls and lid, the same uniform inflow velocity and a fixed
# pressure at the outflow; GAMG for the pressure, SIMPLE consistent.
#
# Both converged fields are then checked to describe the same flow: the depth-mean velocity
# profile across the channel at three quarters of its length (the developed section) and the
# pressure slope between a quarter and three quarters of the length agree within 5 %.
#
# Usage: bash bench/compare_openfoam.sh [size] [ranks]
#   size: example (80 x 8 x 10, the default), 20k, 100k, 400k
#   ranks: 1 (default, serial) or the number of threads of KORVU (F 206) and of MPI ranks of
#          OpenFOAM (decomposePar, simple decomposition along the channel)
# KORVU_SETTINGS: the control lines of the solver settings and start field (default the K 3,
# K 4, K 5 and G 18 lines of cases/channel; "straight" takes the lines for straight reaches of
# cases/channel/straight_reach with the channel's G 18 start field).
# Keeps the run directory when COMPARE_KEEP=1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
batch="$root/build/korvu-batch"
[ -x "$batch" ] || { echo "build first: bash scripts/build.sh" >&2; exit 1; }
size=${1:-example}
ranks=${2:-1}
case "$size" in
  example) nx=80 ny=8 nz=10 ;;
  20k) nx=160 ny=16 nz=8 ;;
  100k) nx=320 ny=32 nz=10 ;;
  400k) nx=640 ny=64 nz=10 ;;
  *) echo "unknown size $size (example, 20k, 100k, 400k)" >&2; exit 1 ;;
esac
[[ "$ranks" =~ ^[1-9][0-9]*$ ]] || { echo "ranks must be a positive whole number" >&2; exit 1; }

if ! command -v simpleFoam >/dev/null || ! command -v blockMesh >/dev/null; then
  echo "OpenFOAM missing: installing Debian's openfoam package" >&2
  if ! { sudo -n apt-get install -y openfoam >/dev/null 2>&1 || apt-get install -y openfoam >/dev/null 2>&1; } ||
     ! command -v simpleFoam >/dev/null; then
    echo "STOP: OpenFOAM (simpleFoam, blockMesh) is missing and could not be installed; no ratio printed"
    exit 2
  fi
fi
# The OpenFOAM environment (Debian keeps it in /usr/share/openfoam/etc).
foam_etc=/usr/share/openfoam/etc/bashrc
if [ -r "$foam_etc" ]; then
  set +eu
  # shellcheck disable=SC1090
  source "$foam_etc" >/dev/null 2>&1
  set -eu
fi
if [ "$ranks" -gt 1 ] && ! command -v mpirun >/dev/null; then
  echo "STOP: mpirun is missing, OpenFOAM cannot run on $ranks ranks; no ratio printed"
  exit 2
fi

cells=$((nx * ny * nz))
work=$(mktemp -d /tmp/korvu-openfoam-XXXXXX)
[ "${COMPARE_KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT
length=40 width=4 depth=0.4 discharge=0.8
uin=$(echo "$discharge / ($width * $depth)" | bc -l)

# ---- KORVU ----
settings=${KORVU_SETTINGS:-$(grep -E '^(K (3|4|5)|G 18) ' "$root/cases/channel/control" || true)}
if [ "$settings" = straight ]; then
  settings=$(grep -E '^K (3|4|5) ' "$root/cases/channel/straight_reach"; grep -E '^G 18 ' "$root/cases/channel/control")
fi
mkdir -p "$work/korvu"
python3 "$root/scripts/make_channel.py" "$nx" "$ny" "$nz" --dx "$(echo "$length / $nx" | bc -l)" \
  --dy "$(echo "$width / $ny" | bc -l)" --depth "$depth" --discharge 800 -o "$work/korvu/unstruc" 2>/dev/null
surfaces=$((3 * cells + ny * nz + nx * nz + nx * ny))
points=$(((nx + 1) * (ny + 1) * (nz + 1)))
threads=0
[ "$ranks" -gt 1 ] && threads=$ranks
{
  echo "T channel $nx x $ny x $nz against OpenFOAM"
  echo "G 1 $((nx + 2)) $((ny + 2)) $((nz + 1)) 1"
  # Room for the multigrid levels' cells beyond the grid.
  echo "F 65 $((2 * cells + 1000)) $((surfaces + 1000)) $((points + 1000)) 10000 1000"
  echo "F 2 UW"
  echo "F 70 1"
  echo "F 263 2 1"
  echo "F 53 1 1 1 1"
  echo "F 206 $threads"
  echo "K 1 40000"
  echo "W 1 50"
  [ -n "$settings" ] && echo "$settings"
} >"$work/korvu/control"
start=$(date +%s.%N)
(cd "$work/korvu" && "$batch" >/dev/null 2>&1) || true
end=$(date +%s.%N)
ksec=$(echo "$end - $start" | bc -l)
kiter=$( (grep -o "^Iter: [0-9]*" "$work/korvu/boogie" 2>/dev/null || true) | tail -1 | awk '{print $2}')
kiter=${kiter:-0}
if ! grep -q "Solution converged" "$work/korvu/boogie" 2>/dev/null || [ ! -s "$work/korvu/result.end" ]; then
  echo "STOP: korvu-batch did not converge ($kiter outer iterations, see $work/korvu/boogie); no ratio printed"
  trap - EXIT
  exit 3
fi

# ---- OpenFOAM ----
of="$work/openfoam"
mkdir -p "$of/0" "$of/constant" "$of/system"
header() {  # class object [location]
  cat <<H
FoamFile
{
    version 2.0;
    format ascii;
    class $1;
    object $2;
}
H
}
# Sand roughness of Strickler 50: Ks = (26 / kst)^6 m.
ks=$(python3 -c "print((26 / 50) ** 6)")
{
  header dictionary blockMeshDict
  cat <<B
convertToMeters 1;
vertices ( (0 0 0) ($length 0 0) ($length $width 0) (0 $width 0)
           (0 0 $depth) ($length 0 $depth) ($length $width $depth) (0 $width $depth) );
blocks ( hex (0 1 2 3 4 5 6 7) ($nx $ny $nz) simpleGrading (1 1 1) );
boundary
(
    inlet  { type patch; faces ((0 4 7 3)); }
    outlet { type patch; faces ((1 2 6 5)); }
    bed    { type wall;  faces ((0 3 2 1)); }
    lid    { type patch; faces ((4 5 6 7)); }
    sides  { type patch; faces ((0 1 5 4) (3 7 6 2)); }
);
B
} >"$of/system/blockMeshDict"
{
  header dictionary controlDict
  cat <<C
application simpleFoam;
startFrom startTime; startTime 0; stopAt endTime; endTime 40000; deltaT 1;
writeControl timeStep; writeInterval 40000; purgeWrite 0;
writeFormat ascii; writePrecision 10; writeCompression off;
timeFormat general; timePrecision 6; runTimeModifiable false;
C
} >"$of/system/controlDict"
{
  header dictionary fvSchemes
  cat <<S
ddtSchemes { default steadyState; }
gradSchemes { default Gauss linear; }
divSchemes
{
    default none;
    div(phi,U) bounded Gauss linearUpwind grad(U);
    div(phi,k) bounded Gauss upwind;
    div(phi,epsilon) bounded Gauss upwind;
    div((nuEff*dev2(T(grad(U))))) Gauss linear;
}
laplacianSchemes { default Gauss linear corrected; }
interpolationSchemes { default linear; }
snGradSchemes { default corrected; }
wallDist { method meshWave; }
S
} >"$of/system/fvSchemes"
{
  header dictionary fvSolution
  cat <<S
solvers
{
    p { solver GAMG; smoother GaussSeidel; tolerance 1e-7; relTol 0.1; }
    "(U|k|epsilon)" { solver smoothSolver; smoother symGaussSeidel; tolerance 1e-8; relTol 0.1; }
}
SIMPLE
{
    nNonOrthogonalCorrectors 0;
    consistent yes;
    // The cross velocities' residuals, scaled by a near-zero reference, stay at the level
    // of rounding noise on this channel and are left out of the control.
    residualControl { p 1e-4; "(k|epsilon)" 1e-5; }
}
relaxationFactors
{
    equations { U 0.9; ".*" 0.9; }
}
S
} >"$of/system/fvSolution"
{
  header dictionary decomposeParDict
  cat <<D
numberOfSubdomains $ranks;
method simple;
simpleCoeffs { n ($ranks 1 1); delta 0.001; }
D
} >"$of/system/decomposeParDict"
{
  header dictionary transportProperties
  echo "transportModel Newtonian; nu 1e-06;"
} >"$of/constant/transportProperties"
{
  header dictionary turbulenceProperties
  echo "simulationType RAS; RAS { RASModel kEpsilon; turbulence on; printCoeffs off; }"
} >"$of/constant/turbulenceProperties"
# Inflow turbulence: 5 % intensity, epsilon = k^1.5 / (0.07 depth); the initial field is the
# inflow everywhere. (With the weaker inflow epsilon of Cmu^0.75 k^1.5 / (0.07 depth) the cross
# velocity's residual, scaled by a near-zero reference, stalls above any usual tolerance.)
kin=$(python3 -c "print(1.5 * (0.05 * $uin) ** 2)")
ein=$(python3 -c "print($kin ** 1.5 / (0.07 * $depth))")
slip="lid { type slip; } sides { type slip; }"
{
  header volVectorField U
  cat <<F
dimensions [0 1 -1 0 0 0 0];
internalField uniform ($uin 0 0);
boundaryField
{
    inlet { type fixedValue; value uniform ($uin 0 0); }
    outlet { type zeroGradient; }
    bed { type noSlip; }
    $slip
}
F
} >"$of/0/U"
{
  header volScalarField p
  cat <<F
dimensions [0 2 -2 0 0 0 0];
internalField uniform 0;
boundaryField
{
    inlet { type zeroGradient; }
    outlet { type fixedValue; value uniform 0; }
    bed { type zeroGradient; }
    $slip
}
F
} >"$of/0/p"
{
  header volScalarField k
  cat <<F
dimensions [0 2 -2 0 0 0 0];
internalField uniform $kin;
boundaryField
{
    inlet { type fixedValue; value uniform $kin; }
    outlet { type zeroGradient; }
    bed { type kqRWallFunction; value uniform $kin; }
    $slip
}
F
} >"$of/0/k"
{
  header volScalarField epsilon
  cat <<F
dimensions [0 2 -3 0 0 0 0];
internalField uniform $ein;
boundaryField
{
    inlet { type fixedValue; value uniform $ein; }
    outlet { type zeroGradient; }
    bed { type epsilonWallFunction; value uniform $ein; }
    $slip
}
F
} >"$of/0/epsilon"
{
  header volScalarField nut
  cat <<F
dimensions [0 2 -1 0 0 0 0];
internalField uniform 0;
boundaryField
{
    inlet { type calculated; value uniform 0; }
    outlet { type calculated; value uniform 0; }
    bed { type nutkRoughWallFunction; Ks uniform $ks; Cs uniform 0.3264; value uniform 0; }
    $slip
}
F
} >"$of/0/nut"

(cd "$of" && blockMesh >log.blockMesh 2>&1) || { echo "STOP: blockMesh failed (see $of/log.blockMesh); no ratio printed"; trap - EXIT; exit 3; }
if [ "$ranks" -gt 1 ]; then
  (cd "$of" && decomposePar >log.decomposePar 2>&1) ||
    { echo "STOP: decomposePar failed (see $of/log.decomposePar); no ratio printed"; trap - EXIT; exit 3; }
fi
start=$(date +%s.%N)
ostatus=0
if [ "$ranks" -gt 1 ]; then
  # Open MPI refuses to start as root unless told; a benchmark machine often runs as root.
  asroot=()
  [ "$(id -u)" = 0 ] && asroot=(--allow-run-as-root)
  (cd "$of" && mpirun "${asroot[@]}" --oversubscribe -np "$ranks" simpleFoam -parallel >log.simpleFoam 2>&1) ||
    ostatus=$?
else
  (cd "$of" && simpleFoam >log.simpleFoam 2>&1) || ostatus=$?
fi
end=$(date +%s.%N)
osec=$(echo "$end - $start" | bc -l)
if [ "$ostatus" -ne 0 ] && ! grep -q "solution converged in" "$of/log.simpleFoam"; then
  echo "STOP: simpleFoam failed with exit $ostatus (see $of/log.simpleFoam); no ratio printed"
  trap - EXIT
  exit 3
fi
if ! grep -q "solution converged in" "$of/log.simpleFoam"; then
  echo "STOP: simpleFoam did not converge (see $of/log.simpleFoam); no ratio printed"
  trap - EXIT
  exit 3
fi
oiter=$(grep -o "solution converged in [0-9]*" "$of/log.simpleFoam" | tail -1 | awk '{print $4}')
if [ "$ranks" -gt 1 ]; then
  (cd "$of" && reconstructPar -latestTime >log.reconstructPar 2>&1) ||
    { echo "STOP: reconstructPar failed; no ratio printed"; trap - EXIT; exit 3; }
fi
last=$(ls -d "$of"/[1-9]* | sort -t/ -k"$(echo "$of" | tr -cd / | wc -c | awk '{print $1 + 2}')" -n | tail -1)

printf "%-8s %5s %8s | %-8s %6s %8s | %-8s %6s %8s | %6s\n" size ranks cells KORVU iters seconds OpenFOAM iters seconds ratio
printf "%-8s %5d %8d | %-8s %6d %8.2f | %-8s %6d %8.2f | %6.3f\n" "$size" "$ranks" "$cells" "" "$kiter" "$ksec" "" \
  "$oiter" "$osec" "$(echo "$ksec / $osec" | bc -l)"
python3 - "$work/korvu/result.end" "$last/U" "$last/p" "$nx" "$ny" "$nz" "$length" <<'PY'
import sys


def foam_field(name, vector):
    with open(name) as f:
        text = f.read()
    body = text[text.index("internalField"):]
    n_start = body.index("\n(") if "nonuniform" in body.split("\n")[0] else None
    if n_start is None:
        raise SystemExit("STOP: %s holds no nonuniform internal field" % name)
    lines = body[n_start + 2:].split("\n")
    out = []
    for line in lines:
        line = line.strip()
        if line == ")":
            break
        if not line:
            continue
        if vector:
            out.append([float(v) for v in line.strip("()").split()])
        else:
            out.append(float(line))
    return out


res, fu, fp = sys.argv[1:4]
nx, ny, nz = (int(v) for v in sys.argv[4:7])
length = float(sys.argv[7])
korvu = {}
with open(res) as f:
    for line in f:
        if line.startswith("C "):
            p = line.split()
            korvu[int(p[1])] = [float(v) for v in p[2:8]]
U = foam_field(fu, True)
P = foam_field(fp, False)


def kcell(i, j, k):  # KORVU: columns j outer, i inner, each column from its bottom cell up
    return korvu[(j * nx + i) * nz + k + 1]


def fcell(i, j, k):  # OpenFOAM block: x fastest, then y, then z
    return (k * ny + j) * nx + i


ix = 3 * nx // 4
kprof = [sum(kcell(ix, j, k)[0] for k in range(nz)) / nz for j in range(ny)]
fprof = [sum(U[fcell(ix, j, k)][0] for k in range(nz)) / nz for j in range(ny)]
umean = sum(fprof) / ny
dprof = max(abs(a - b) for a, b in zip(kprof, fprof)) / umean


# Pressure slope between a quarter and three quarters of the length, mean of the bottom cells
# (OpenFOAM's p is kinematic; KORVU's in Pa, water 1000 kg/m3).
def slope(get):
    a = sum(get(nx // 4, j) for j in range(ny)) / ny
    b = sum(get(3 * nx // 4, j) for j in range(ny)) / ny
    return (a - b) / ((3 * nx // 4 - nx // 4) * length / nx)


ks = slope(lambda i, j: kcell(i, j, 0)[5]) / 1000.0
fs = slope(lambda i, j: P[fcell(i, j, 0)])
dslope = abs(ks - fs) / abs(fs)
print("depth-mean velocity across x = %.1f m: KORVU %s" % ((ix + 0.5) * length / nx,
      " ".join("%.4f" % v for v in kprof)))
print("                                 OpenFOAM %s" % " ".join("%.4f" % v for v in fprof))
print("largest difference %.2f %% of the mean velocity; pressure slope (kinematic, m/s2 per m)"
      " KORVU %.4e, OpenFOAM %.4e, difference %.2f %%" % (100 * dprof, ks, fs, 100 * dslope))
if dprof > 0.05 or dslope > 0.05:
    print("DIFFERENT FLOWS: the two converged fields differ by more than 5 %")
    sys.exit(4)
print("same flow within 5 %")
PY
