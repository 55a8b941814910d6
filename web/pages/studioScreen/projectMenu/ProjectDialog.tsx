import { Dialog } from 'radix-ui';
import type { ReactNode } from 'react';

/** The frame every project-menu dialog shares: title, one line of description, a close control. */
export function ProjectDialog({
  title,
  description,
  open,
  onOpenChange,
  children,
}: {
  title: string;
  description: string;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  children: ReactNode;
}) {
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-50 bg-black/60" />
        <Dialog.Content className="fixed top-24 left-1/2 z-50 max-h-[80vh] w-[min(32rem,92vw)] -translate-x-1/2 overflow-auto rounded-lg border border-neutral-700 bg-neutral-900 p-5 text-neutral-100 shadow-xl">
          <Dialog.Title className="text-base font-semibold">{title}</Dialog.Title>
          <Dialog.Description className="mt-1 text-sm text-neutral-400">{description}</Dialog.Description>
          <div className="mt-4">{children}</div>
          <Dialog.Close
            className="absolute top-3 right-3 rounded px-2 text-neutral-400 hover:text-neutral-100"
            aria-label="Close"
          >
            ×
          </Dialog.Close>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
