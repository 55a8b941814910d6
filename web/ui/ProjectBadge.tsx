import type { RecentProject } from '../services/browserStorage/recentList';

const GRADIENTS = [
  'from-sky-500 to-indigo-600',
  'from-fuchsia-500 to-purple-700',
  'from-emerald-500 to-teal-700',
  'from-amber-500 to-orange-700',
  'from-rose-500 to-red-700',
  'from-cyan-500 to-blue-700',
];

/** A stable colour per project: h = h × 31 + code unit over the id, kept to 32 bits. */
export function gradientIndex(id: string, count = GRADIENTS.length): number {
  let h = 0;
  for (let i = 0; i < id.length; i++) h = (Math.imul(h, 31) + id.charCodeAt(i)) | 0;
  return Math.abs(h) % count;
}

export function ProjectBadge({ project }: { project: RecentProject }) {
  if (project.thumbnail) return <img src={project.thumbnail} alt="" className="size-6 rounded object-cover" />;
  return (
    <span
      aria-hidden="true"
      className={`flex size-6 items-center justify-center rounded bg-gradient-to-br text-xs font-semibold text-white ${GRADIENTS[gradientIndex(project.id)]}`}
    >
      {project.name.charAt(0).toUpperCase()}
    </span>
  );
}
