import { afterEach, describe, expect, it } from 'vitest';
import { page } from 'vitest/browser';
import { WebPluginOrigins } from '../../pages/settings/plugins/WebPluginOrigins';
import { approveOrigin, isOriginApproved, TRUSTED_ORIGINS_KEY } from '../../services/webPlugins/trustedOrigins';
import { cleanup, render } from './render';

afterEach(() => {
  cleanup();
  localStorage.removeItem(TRUSTED_ORIGINS_KEY);
});

describe('allowed web plug-in developers in settings', () => {
  it('lists the approved origins and takes one back, which refuses its plug-ins again', async () => {
    approveOrigin('https://plugins.example.com');
    approveOrigin('http://127.0.0.1:9000');
    render(<WebPluginOrigins />);
    await expect.element(page.getByText('https://plugins.example.com')).toBeVisible();
    await page.getByRole('button', { name: 'Remove https://plugins.example.com' }).click();
    await expect.element(page.getByText('https://plugins.example.com')).not.toBeInTheDocument();
    expect(isOriginApproved('https://plugins.example.com')).toBe(false);
    expect(isOriginApproved('http://127.0.0.1:9000')).toBe(true);
    expect(JSON.parse(localStorage.getItem(TRUSTED_ORIGINS_KEY) ?? '')).toEqual(['http://127.0.0.1:9000']);
  });

  it('says how developers get on the list when none is', async () => {
    render(<WebPluginOrigins />);
    await expect
      .element(page.getByText('No developers allowed yet. Adding a plug-in by URL in the effects panel asks first.'))
      .toBeVisible();
  });
});
